// `pellugo-cli list`: the add-on blocks of a launch list, one line or one
// JSON object each.

#include "cli/Edit.h"

#include <memory>
#include <vector>

#include "addons/StarterBlocks.h"
#include "cli/Json.h"
#include "cli/ListFile.h"
#include "document/AddonBlocks.h"
#include "document/Text.h"
#include "document/Utf8.h"
#include "document/Vocabulary.h"
#include "document/ListSession.h"

namespace pellugo {

namespace {

// Writes an array of element/value pairs instead of one object keyed by name, so that repeated
// element names each keep their value and the list's order survives. Items that are not elements
// are left out.
void writeElements(JsonWriter &json, const EntryTree &tree, const ItemList &items,
                   bool skipBlocks)
{
    json.beginArray();
    for (const auto &item : items) {
        // Add-on blocks stand among the top-level items beside the header's elements; `runList`
        // skips them there because it writes them under `addons`.
        if (item->kind() != NodeKind::Element || (skipBlocks && isAddonBlock(*item)))
            continue;
        json.beginObject();
        json.member("element", item->name());
        json.member("value", tree.value(*item));
        json.endObject();
    }
    json.endArray();
}

// Both output forms loop over this array, so its order is the order of the tab-separated columns
// as well as of the JSON members.
constexpr AddonField Listed[] = {AddonField::Disabled, AddonField::Name, AddonField::Path};

// What an exe.xml block starts: the program, its arguments, the form it is
// written in and the start options.
void writeStart(JsonWriter &json, const EntryTree &tree, const Item &block)
{
    // The members go into the block object that `runList` holds open, so this must run between its
    // begin and end.
    const BlockStart start = blockStartOf(tree, block);
    json.member("start", start.form == StartForm::Plain     ? "plain"
                         : start.form == StartForm::Starter ? "starter"
                                                            : "cmd-start");
    // With a problem, `start` and `startProblem` are all that is written; program, arguments and
    // options are left out, so a reader must not count on them.
    if (!start.problem.empty()) {
        json.member("startProblem", start.problem);
        return;
    }
    json.member("program", start.program);
    json.member("arguments", start.arguments);
    // A plain block gets no `startOptions` member at all, rather than one with default values.
    if (start.form == StartForm::Plain)
        return;
    json.key("startOptions");
    json.beginObject();
    json.member("wait", start.options.waitSeconds);
    json.key("after");
    if (start.options.after.empty())
        json.null();
    else
        json.value(start.options.after);
    json.member("simFolder", start.options.simFolder);
    json.member("closeWithSimulator", start.options.closeWithSimulator);
    json.member("minimized", start.options.minimized);
    json.member("once", start.options.once);
    json.endObject();
    if (start.form == StartForm::CmdStart)
        json.member("convertible", start.convertible);
}

} // namespace

int runList(const StartupState &state, bool json, Output &out, Output &err)
{
    const ListSession list(state.launchFile, state.values, ListOpening{OnDamage::Refuse, false, true});
    if (list.refusal() != ReadFault::None)
        return refuseList(list, RepairHint::RepairVerb, err);
    const EntryTree &tree = list.tree();
    // Each row is an index into `tree.roots()`, while `position` counts add-on blocks alone, from
    // 1. With rows 2 and 5, position 2 reads rows[1] and so root 5.
    const std::vector<std::size_t> rows = blockRows(tree);
    if (!json) {
        for (std::size_t position = 1; position <= rows.size(); ++position) {
            const Item &block = *tree.roots()[rows[position - 1]];
            out << position;
            // A missing field still writes its tab, which keeps the columns in place. Block 2
            // without Disabled, with Name A and Path C:\a.exe, gives 2, two tabs, A, a tab and
            // C:\\a.exe, the backslash doubled by `escaped`.
            for (const AddonField field : Listed)
                out << '\t' << escaped(fieldValue(tree, block, field).value_or(""));
            out << '\n';
        }
        return 0;
    }
    JsonWriter writer(out);
    writer.beginObject();
    writer.member("file", pathText(state.launchFile));
    writer.member("mode", state.mode == Mode::Dll ? "dll" : "exe");
    writer.member("type", list.values().DocTypeValue.str());
    writer.member("version", list.values().DocVersionValue.str());
    writer.key("header");
    writeElements(writer, tree, tree.roots(), true);
    writer.key("addons");
    writer.beginArray();
    for (std::size_t position = 1; position <= rows.size(); ++position) {
        const Item &block = *tree.roots()[rows[position - 1]];
        writer.beginObject();
        writer.member("index", position);
        // Unlike the text form, a missing field shows as null here and stays distinct from an
        // empty one.
        for (const AddonField field : Listed)
            writer.member(lowerAZ(addonElement(field).name), fieldValue(tree, block, field));
        if (state.mode == Mode::Exe)
            writeStart(writer, tree, block);
        writer.key("elements");
        // These are all the block's child elements, so the listed fields appear here again, under
        // their names as written.
        writeElements(writer, tree, block.children(), false);
        writer.endObject();
    }
    writer.endArray();
    // Closing the outermost object also ends the output with a line break.
    writer.endObject();
    return 0;
}

} // namespace pellugo
