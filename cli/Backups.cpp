// `pellugo-cli backups`: the copies Pellugo keeps beside a list, newest
// first, with what each holds.

#include "cli/Backups.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <vector>

#include "cli/Json.h"
#include "cli/ListFile.h"
#include "document/SideCopies.h"
#include "document/TimeText.h"
#include "document/Utf8.h"
#include "host/Paths.h"
#include "startup/ListHistory.h"

namespace pellugo {

namespace {

std::string_view kindWord(SideCopyKind kind)
{
    switch (kind) {
    case SideCopyKind::Backup: return "backup";
    case SideCopyKind::DatedBackup: return "dated";
    case SideCopyKind::Unreadable: return "unreadable";
    case SideCopyKind::Changed: return "changed";
    }
    return "";
}

std::string blocksText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " add-on block" : " add-on blocks");
}

} // namespace

std::string timeText(std::chrono::system_clock::time_point time, bool utc)
{
    // To the nearest second: a file's time comes through two clocks' "now".
    return timeText(time, utc ? "%Y-%m-%dT%H:%M:%SZ" : "%Y-%m-%d %H:%M:%S", utc);
}

std::filesystem::path copyPath(const StartupState &state, const std::string &given)
{
    namespace fs = std::filesystem;
    const fs::path path = pathFromUtf8(given);
    // A bare name is a copy beside the list, never a file of that name that
    // happens to be in the working folder; a path with a folder is as given.
    if (!path.has_parent_path())
        return (state.launchFile.parent_path() / path).lexically_normal();
    return path.is_absolute() ? path.lexically_normal() : (state.currentFolder / path).lexically_normal();
}

int runBackups(const StartupState &state, bool json, Output &out, Output &err)
{
    const std::vector<SideCopy> copies = sideCopiesOf(state.launchFile);
    if (!json) {
        if (copies.empty())
            err << "pellugo-cli: " << pathText(state.launchFile) << ": no copies of it are kept beside it\n";
        for (const SideCopy &copy : copies) {
            const KeptCopy contents = keptCopyOf(copy, state.values);
            out << kindWord(copy.kind) << '\t' << timeText(copy.written, false) << '\t';
            if (contents.loads)
                out << blocksText(*contents.blocks);
            else if (contents.blocks)
                out << "damaged, " << blocksText(*contents.blocks) << " recoverable";
            else
                out << "unreadable: " << escaped(*contents.problem);
            out << '\t' << escaped(pathText(copy.path)) << '\n';
        }
        return 0;
    }
    JsonWriter writer(out);
    writer.beginObject();
    writer.member("file", pathText(state.launchFile));
    writer.key("backups");
    writer.beginArray();
    for (const SideCopy &copy : copies) {
        const KeptCopy contents = keptCopyOf(copy, state.values);
        writer.beginObject();
        writer.member("kind", kindWord(copy.kind));
        writer.member("path", pathText(copy.path));
        writer.member("time", timeText(copy.written, true));
        writer.member("loads", contents.loads);
        writer.key("blocks");
        if (contents.blocks)
            writer.value(*contents.blocks);
        else
            writer.null();
        writer.member("problem", contents.problem);
        writer.endObject();
    }
    writer.endArray();
    writer.endObject();
    return 0;
}

} // namespace pellugo
