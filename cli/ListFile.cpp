#include "cli/ListFile.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "document/Recover.h"
#include "document/Save.h"
#include "document/SideCopies.h"
#include "document/Utf8.h"
#include "startup/LaunchListPolicy.h"
#include "startup/Paths.h"

namespace pellugo {

std::string escaped(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

void printLayout(const EntryTree &tree, const DocumentValues &values, std::ostream &out)
{
    out << layOutTree(tree, values) << std::flush;
    if (!out)
        throw std::runtime_error("cannot write to standard output");
}

bool sameFile(const std::string &file, const std::string &target)
{
    std::error_code error;
    return target == file || std::filesystem::equivalent(pathFromUtf8(file), pathFromUtf8(target), error);
}

bool changedSinceRead(const std::string &file, const FileStamp &read, std::ostream &err)
{
    if (diskChange(read, pathFromUtf8(file)) == DiskChange::None)
        return false;
    err << "pellugo-cli: " << file << ": another program changed the list while pellugo-cli worked on it; "
                                      "nothing was written\n";
    return true;
}

bool recoverDamaged(const std::string &file, EntryTree &tree, DocumentValues &values, std::ostream &report,
                    std::ostream &err)
{
    const Recovery recovery = recoverTreeFromFile(tree, values, pathFromUtf8(file));
    if (!recovery.recovered) {
        err << "pellugo-cli: " << file << ": nothing could be recovered: " << recovery.nothingFound << '\n';
        return false;
    }
    for (const Repair &repair : recovery.repairs)
    {
        report << file;
        if (repair.line > 0)
            report << ':' << repair.line << ':' << repair.column;
        report << ": repaired: " << repair.text() << '\n';
    }
    return true;
}

void keepDamagedOriginal(const std::string &file, std::ostream &report)
{
    const std::filesystem::path kept = keepUnreadableCopy(pathFromUtf8(file));
    report << file << ": the damaged original was kept in " << pathText(kept) << '\n';
}

bool cannotBeRead(const std::string &reason)
{
    return reason.starts_with("cannot be");
}

} // namespace pellugo
