// `pellugo-cli diff`: what changed in a list since one of its copies, add-on
// block by add-on block.

#include "cli/Backups.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "addons/StarterBlocks.h"
#include "cli/Json.h"
#include "cli/ListFile.h"
#include "document/ListDiff.h"
#include "document/ListSnapshot.h"
#include "document/SideCopies.h"
#include "document/Utf8.h"
#include "host/Paths.h"
#include "startup/ListHistory.h"

namespace pellugo {

namespace {

namespace fs = std::filesystem;

// One side of the comparison: the list read strictly, or what the
// recovering reader finds in it.
struct Side {
    std::unique_ptr<ListSnapshot> read;
    bool recovered = false;

    [[nodiscard]] ListVersion version() const
    {
        // A starter block is the block of the program it starts.
        return recovered ? ListVersion{read->recovered()->tree, read->recovered()->values, startedProgramOf}
                         : ListVersion{read->tree(), read->values(), startedProgramOf};
    }
};

// Reads `file` into `side`. An installer's damage is what a user most
// wants to see past, so a damaged list is compared as the recovering
// reader finds it, and `err` says so; one that cannot be read, or holds
// nothing to recover, stops the comparison (false, after saying why).
bool readSide(const fs::path &file, const DocumentValues &start, Side &side, Output &err)
{
    side.read = std::make_unique<ListSnapshot>(file, start);
    const ReadFault fault = side.read->fault();
    if (fault == ReadFault::None)
        return true;
    if (fault == ReadFault::Missing) {
        err << "pellugo-cli: " << pathText(file) << ": there is no such file\n";
        return false;
    }
    err << "pellugo-cli: " << side.read->error()->what();
    if (fault == ReadFault::Damaged && side.read->recovered()) {
        err << "; compared what the recovering reader finds in it\n";
        side.recovered = true;
        return true;
    }
    err << '\n';
    return false;
}

std::string_view kindKey(const ValueChange &change)
{
    if (change.attribute)
        return "attribute";
    switch (change.kind) {
    case NodeKind::Element: return "element";
    case NodeKind::Text: return "text";
    case NodeKind::CData: return "cdata";
    case NodeKind::Comment: return "comment";
    case NodeKind::ProcessingInstruction: return "processing-instruction";
    }
    return "element";
}

void printPlain(const ListDiff &diff, Output &out)
{
    for (const std::string &line : diffLines(diff, false))
        out << line << '\n';
}

void writeChanges(JsonWriter &json, const std::vector<ValueChange> &changes)
{
    json.beginArray();
    for (const ValueChange &change : changes) {
        json.beginObject();
        json.member("kind", kindKey(change));
        json.member("name", change.name);
        json.member("before", change.before);
        json.member("after", change.after);
        json.endObject();
    }
    json.endArray();
}

void writePlace(JsonWriter &json, const BlockPlace &place)
{
    json.member("index", place.position);
    json.member("name", place.name);
    json.member("path", place.path);
}

void writeBlocks(JsonWriter &json, const std::vector<BlockChange> &blocks, bool withChanges)
{
    json.beginArray();
    for (const BlockChange &block : blocks) {
        json.beginObject();
        writePlace(json, block.after);
        json.member("previousIndex", block.before.position);
        if (withChanges) {
            json.key("changes");
            writeChanges(json, block.elements);
        }
        json.endObject();
    }
    json.endArray();
}

void printJson(const ListDiff &diff, const fs::path &backup, const Side &was, const fs::path &list, const Side &now,
               Output &out)
{
    JsonWriter json(out);
    json.beginObject();
    json.member("backup", pathText(backup));
    json.member("file", pathText(list));
    json.member("backupRecovered", was.recovered);
    json.member("fileRecovered", now.recovered);
    json.key("header");
    writeChanges(json, diff.header);
    for (const auto &[key, places] : {std::pair{"removed", &diff.removed}, std::pair{"added", &diff.added}}) {
        json.key(key);
        json.beginArray();
        for (const BlockPlace &place : *places) {
            json.beginObject();
            writePlace(json, place);
            json.endObject();
        }
        json.endArray();
    }
    json.key("changed");
    writeBlocks(json, diff.changed, true);
    json.key("moved");
    writeBlocks(json, diff.moved, false);
    json.endObject();
}

} // namespace

int runDiff(const StartupState &state, const std::optional<std::string> &backup, bool json, Output &out,
            Output &err)
{
    // Any failure is trouble (2), never taken for a difference (1).
    try {
        const fs::path list = state.launchFile;
        const fs::path copy = backup ? copyPath(state, *backup) : backupPath(list);
        if (!backup && !fs::exists(fs::symlink_status(copy))) {
            err << "pellugo-cli: " << pathText(list) << ": there is no backup " << pathText(copy)
                << " to compare it with; `pellugo-cli backups` lists the copies kept of it\n";
            return 2;
        }
        Side was, now;
        if (!readSide(copy, state.values, was, err) || !readSide(list, state.values, now, err))
            return 2;
        const ListDiff diff = diffLists(was.version(), now.version());
        if (json)
            printJson(diff, copy, was, list, now, out);
        else
            printPlain(diff, out);
        return diff.empty() && !was.recovered && !now.recovered ? 0 : 1;
    } catch (const std::exception &failure) {
        err << "pellugo-cli: " << failure.what() << '\n';
        return 2;
    }
}

} // namespace pellugo
