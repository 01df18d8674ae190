#include "document/ListSnapshot.h"

#include <limits>
#include <system_error>

#include "document/ListMemory.h"
#include "document/Load.h"
#include "document/Utf8.h"
#include "document/internal/FileReader.h"
#include "document/internal/XmlReader.h"

namespace pellugo {

namespace fs = std::filesystem;

namespace {

// A stamp no content has: a file that is there but could not be read.
FileStamp unreadableStamp()
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.size = std::numeric_limits<std::uintmax_t>::max();
    return stamp;
}

ReadFault faultOf(Recovery::NoList noList)
{
    switch (noList) {
    case Recovery::NoList::Binary:
        return ReadFault::Binary;
    case Recovery::NoList::Empty:
    case Recovery::NoList::Blanks:
    case Recovery::NoList::OtherContent:
        return ReadFault::NotALaunchList;
    case Recovery::NoList::None:
    case Recovery::NoList::TooDeep:
        break;
    }
    return ReadFault::Damaged;
}

} // namespace

ListSnapshot::ListSnapshot(const fs::path &file, const DocumentValues &start, bool keepBytes)
    : m_file(file), m_values(start)
{
    if (!keepBytes && readStreaming())
        return;
    readBytes();
    if (m_fault == ReadFault::None)
        readText();
}

bool ListSnapshot::readStreaming()
{
    std::error_code error;
    const fs::file_status status = fs::status(m_file, error);
    if (!fs::is_regular_file(status))
        return false;
    DocumentValues values = m_values;
    try {
        m_headerLine = LoadTree(m_tree, values, m_file, status);
    } catch (const LoadError &) {
        m_tree.clear();
        m_headerLine.clear();
        return false;
    }
    m_values = std::move(values);
    // A list only read is never written: nothing will ask what it held, so
    // its content is not hashed.
    m_stamp = unreadableStamp();
    m_fault = ReadFault::None;
    return true;
}

void ListSnapshot::readBytes()
{
    const std::string name = pathText(m_file);
    std::error_code error;
    // A link counts as the file it points to; one that points nowhere is no file.
    const fs::file_status status = fs::status(m_file, error);
    if (!fs::exists(status)) {
        m_fault = ReadFault::Missing;
        return;
    }
    m_stamp = unreadableStamp();
    if (!fs::is_regular_file(status)) {
        m_fault = ReadFault::NotRegular;
        m_error = LoadError(name, 0, 0, "not a regular file");
        return;
    }
    FileStamp stamp;
    stamp.exists = true;
    stamp.modified = fs::last_write_time(m_file, error);
    ContentHash hash;
    try {
        FileReader in(m_file, status);
        prepareListMemory(in.size());
        // Room for all of it at once: a string grown piece by piece would
        // copy the file several times and end up to twice its size. The
        // reader refuses a file larger than a list may hold before this.
        m_bytes.reserve(static_cast<std::size_t>(in.size()));
        in.readPieces([&](std::string_view piece) {
            hash.add(piece);
            m_bytes.append(piece);
        });
    } catch (const LoadError &failure) {
        m_fault = ReadFault::CannotRead;
        m_error = failure;
        m_bytes.clear();
        return;
    }
    stamp.size = m_bytes.size();
    stamp.hash = hash.value();
    m_stamp = stamp;
    m_fault = ReadFault::None;
}

void ListSnapshot::readText()
{
    const std::string name = pathText(m_file);
    DocumentValues values = m_values;
    bool malformed = false;
    try {
        m_headerLine = loadTreeFromText(m_tree, values, m_bytes, name);
        values.LaunchFileName = name;
        m_values = std::move(values);
        return;
    } catch (const xml::MalformedError &failure) {
        m_error = failure;
        malformed = true;
    } catch (const LoadError &failure) {
        m_error = failure;
    }
    m_tree.clear();
    // Read again, from the same bytes, as a person would repair them: what
    // can be saved, and what is really wrong in words a user understands
    // (a parser calls a file that ends early "extra content at the end").
    auto recovered = std::make_shared<RecoveredEntries>();
    recovered->values = m_values;
    recovered->recovery = recoverTree(recovered->tree, recovered->values, m_bytes);
    const Recovery &recovery = recovered->recovery;
    if (recovery.recovered) {
        m_fault = ReadFault::Damaged;
        if (malformed && !recovery.repairs.empty()) {
            const Repair &first = recovery.repairs.front();
            m_error = LoadError(name, first.line, first.column, first.problem);
        }
        m_recovered = std::move(recovered);
        return;
    }
    m_fault = faultOf(recovery.noList);
    m_holdsNothing = recovery.noList == Recovery::NoList::Empty || recovery.noList == Recovery::NoList::Blanks;
    if (malformed && !recovery.nothingFound.empty())
        m_error = LoadError(name, 0, 0, recovery.nothingFound);
}

FileStamp currentStamp(const fs::path &file)
{
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (!fs::exists(status))
        return {};
    if (!fs::is_regular_file(status))
        return unreadableStamp();
    try {
        return stampOf(file);
    } catch (const LoadError &) {
        return unreadableStamp();
    }
}

FileStamp stampOfBytes(std::string_view bytes)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.size = bytes.size();
    ContentHash hash;
    hash.add(bytes);
    stamp.hash = hash.value();
    return stamp;
}

DiskChange diskChangeBetween(const FileStamp &loaded, const FileStamp &now)
{
    if (now.sameContent(loaded))
        return DiskChange::None;
    if (!now.exists)
        return DiskChange::Deleted;
    return loaded.exists ? DiskChange::Changed : DiskChange::Appeared;
}

DiskChange diskChange(const FileStamp &loaded, const fs::path &file)
{
    return diskChangeBetween(loaded, currentStamp(file));
}

} // namespace pellugo
