// The process table read from /proc.

#include "host/RunningPrograms.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <set>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace pellugo {

namespace {

namespace fs = std::filesystem;

enum class Read { Done, Gone, Refused };

// The whole of a /proc file, whose size stat does not tell. Gone: the file
// is not there (the process ended); Refused: any other failure, as for
// another user's environ.
Read readWhole(const fs::path &file, std::string &text)
{
    text.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ESRCH ? Read::Gone : Read::Refused;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return error == ESRCH ? Read::Gone : Read::Refused;
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return Read::Done;
}

template <typename Number>
std::optional<Number> numberOf(std::string_view text)
{
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// The value of `name` in an environ block of NUL-ended NAME=value strings.
std::optional<std::string> variableIn(std::string_view block, std::string_view name)
{
    for (std::size_t at = 0; at < block.size();) {
        std::size_t end = block.find('\0', at);
        if (end == std::string_view::npos)
            end = block.size();
        const std::string_view entry = block.substr(at, end - at);
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
            return std::string(entry.substr(name.size() + 1));
        at = end + 1;
    }
    return std::nullopt;
}

// The parent and start time (clock ticks since boot) from a stat line
// "pid (comm) state ppid ... starttime ...": the name in parentheses may
// hold blanks and parentheses itself, so fields count from its last ")".
bool parseStat(std::string_view stat, long &parent, unsigned long long &startTicks)
{
    const std::size_t close = stat.rfind(')');
    if (close == std::string_view::npos)
        return false;
    std::string_view rest = stat.substr(close + 1);
    // Field 3 (state) is the first after the name; ppid is 4, starttime 22.
    for (int field = 3; field <= 22; ++field) {
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos)
            return false;
        rest.remove_prefix(start);
        const std::size_t end = std::min(rest.find(' '), rest.size());
        const std::string_view word = rest.substr(0, end);
        if (field == 4) {
            const auto number = numberOf<long>(word);
            if (!number)
                return false;
            parent = *number;
        } else if (field == 22) {
            const auto number = numberOf<unsigned long long>(word);
            if (!number)
                return false;
            startTicks = *number;
        }
        rest.remove_prefix(end);
    }
    return true;
}

// The boot time, "btime" in the folder's stat, in seconds since 1970.
std::optional<long long> bootTime(const fs::path &procFolder)
{
    std::string stat;
    if (readWhole(procFolder / "stat", stat) != Read::Done)
        return std::nullopt;
    for (std::size_t at = 0; at < stat.size();) {
        std::size_t end = stat.find('\n', at);
        if (end == std::string::npos)
            end = stat.size();
        const std::string_view line = std::string_view(stat).substr(at, end - at);
        if (line.starts_with("btime "))
            return numberOf<long long>(line.substr(6));
        at = end + 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<ProcessTable> readProcessTable(const fs::path &procFolder)
{
    const std::optional<long long> boot = bootTime(procFolder);
    std::error_code error;
    fs::directory_iterator entries(procFolder, error);
    if (error || !boot)
        return std::nullopt;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    ProcessTable table;
    std::string cmdline, variablesText, stat;
    for (const fs::directory_entry &entry : entries) {
        const auto id = numberOf<long>(entry.path().filename().native());
        if (!id)
            continue;
        const Read command = readWhole(entry.path() / "cmdline", cmdline);
        if (command == Read::Refused)
            ++table.unreadable;
        if (command != Read::Done || cmdline.empty())
            continue;
        const Read variables = readWhole(entry.path() / "environ", variablesText);
        const Read status = variables == Read::Done ? readWhole(entry.path() / "stat", stat) : variables;
        if (status == Read::Refused)
            ++table.unreadable;
        RunningProcess process;
        unsigned long long startTicks = 0;
        if (status != Read::Done || !parseStat(stat, process.parentId, startTicks))
            continue;
        process.id = *id;
        process.program = cmdline.substr(0, cmdline.find('\0'));
        if (std::optional<std::string> prefix = variableIn(variablesText, "WINEPREFIX"); prefix && !prefix->empty())
            process.winePrefix = fs::path(*prefix);
        else if (std::optional<std::string> home = variableIn(variablesText, "HOME"); home && !home->empty())
            process.winePrefix = fs::path(*home) / ".wine";
        const auto sinceBoot = std::chrono::milliseconds(startTicks * 1000 / static_cast<unsigned long long>(ticksPerSecond));
        process.started = std::chrono::system_clock::time_point(std::chrono::seconds(*boot)) + sinceBoot;
        table.processes.push_back(std::move(process));
    }
    return table;
}

std::optional<std::vector<std::string>> loadedLibraries(const fs::path &procFolder, long id)
{
    std::string maps;
    if (readWhole(procFolder / std::to_string(id) / "maps", maps) != Read::Done)
        return std::nullopt;
    // Each line: address perms offset dev inode, then the file from the
    // first "/" on; a library has several mappings of one file.
    std::vector<std::string> libraries;
    std::set<std::string> seen;
    for (std::size_t at = 0; at < maps.size();) {
        std::size_t end = maps.find('\n', at);
        if (end == std::string::npos)
            end = maps.size();
        const std::string_view line = std::string_view(maps).substr(at, end - at);
        at = end + 1;
        const std::size_t slash = line.find('/');
        if (slash == std::string_view::npos)
            continue;
        std::string file(line.substr(slash));
        if (file.ends_with(" (deleted)"))
            continue;
        if (seen.insert(file).second)
            libraries.push_back(std::move(file));
    }
    return libraries;
}

fs::path systemProcFolder()
{
    return "/proc";
}

} // namespace pellugo
