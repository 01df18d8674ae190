#include "document/AtomicFile.h"

#include <charconv>
#include <fstream>
#include <system_error>

#include "document/Utf8.h"
#include "document/internal/FileReader.h"

// The parts every platform shares; the temporary file itself is handled in
// AtomicFilePosix.cpp or AtomicFileWindows.cpp.

namespace pellugo {

namespace fs = std::filesystem;

fs::path AtomicFile::resolveLink(const fs::path &file, Links links)
{
    std::error_code error;
    if (links == Links::Follow && fs::is_symlink(fs::symlink_status(file, error))) {
        fs::path target = fs::canonical(file, error);
        if (!error)
            return target;
        // A link to a file that is not there yet: the file is made where the
        // link points, so that the link stays a link (and a folder that is
        // not there is said to be missing), rather than a regular file
        // taking the link's place.
        fs::path pointed = fs::read_symlink(file, error);
        if (!error) {
            if (pointed.is_relative())
                pointed = file.parent_path() / pointed;
            target = fs::weakly_canonical(pointed, error);
            return error ? pointed.lexically_normal() : target;
        }
    }
    return file;
}

bool AtomicFile::holdsPellugosBytes(const fs::path &file)
{
    std::error_code error;
    if (fs::file_size(file, error) == 0 && !error)
        return true;
    if (holdsLaunchListRoot(file))
        return true;
    // The record of the backups: NAME, size and hash a line, tab apart.
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!std::getline(in, line))
        return false;
    const std::size_t tab = line.find('\t');
    const std::size_t second = tab == std::string::npos ? std::string::npos : line.find('\t', tab + 1);
    return second != std::string::npos && second > tab + 1
        && line.find_first_not_of("0123456789", tab + 1) == second
        && line.find_first_not_of("0123456789abcdef\t-", second + 1) == std::string::npos;
}

std::string AtomicFile::temporaryName(std::string_view fileName, unsigned long pid, unsigned n)
{
    return "." + std::string(fileName) + ".tmp-" + std::to_string(pid) + "-" + std::to_string(n);
}

std::optional<unsigned long> AtomicFile::temporaryOwner(std::string_view entry, std::string_view fileName)
{
    const std::string prefix = "." + std::string(fileName) + ".tmp-";
    if (!entry.starts_with(prefix))
        return std::nullopt;
    const std::string_view tail = entry.substr(prefix.size());
    const std::size_t dash = tail.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == tail.size())
        return std::nullopt;
    if (tail.find_first_not_of("0123456789") != dash || tail.find_first_not_of("0123456789", dash + 1) != tail.npos)
        return std::nullopt;
    unsigned long pid = 0;
    const auto [end, error] = std::from_chars(tail.data(), tail.data() + dash, pid);
    if (error != std::errc() || end != tail.data() + dash || pid == 0)
        return std::nullopt;
    return pid;
}

void AtomicFile::fail(const std::string &reason)
{
    throw FileWriteError("Cannot write \"" + pathText(m_requested) + "\": " + reason);
}

void writeFileAtomically(const fs::path &file, std::string_view bytes, Durability durability)
{
    AtomicFile out(file, durability);
    out.write(bytes);
    out.commit();
}

} // namespace pellugo
