#include "cli/Edit.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/Json.h"
#include "cli/ListFile.h"
#include "document/FileStamp.h"
#include "document/Load.h"
#include "document/Save.h"
#include "document/SideCopies.h"
#include "document/Text.h"
#include "document/Utf8.h"
#include "document/Vocabulary.h"
#include "startup/LaunchListPolicy.h"

namespace pellugo {

namespace {

namespace fs = std::filesystem;

// The vocabulary's add-on element `lowerName`; the verbs name only elements it has.
const AddonElement &vocabulary(std::string_view lowerName)
{
    const AddonElement *element = addonElement(lowerName);
    if (!element)
        throw std::logic_error("no add-on element " + std::string(lowerName));
    return *element;
}

std::string_view modeList(Mode mode)
{
    return mode == Mode::Dll ? "dll.xml" : "exe.xml";
}

// The root rows of the add-on blocks, in order: block N is at rows[N - 1].
std::vector<std::size_t> blockRows(const EntryTree &tree)
{
    std::vector<std::size_t> rows;
    for (const auto &root : tree.roots()) {
        if (root->kind() == NodeKind::Element && isAddonBlock(*root))
            rows.push_back(root->row());
    }
    return rows;
}

// The value of the block's last element named `lowerName`, as the editor
// labels a block by its last Name; nothing when it has none.
std::optional<std::string> elementValue(const EntryTree &tree, const Item &block, std::string_view lowerName)
{
    const Item *found = nullptr;
    for (const auto &child : block.children()) {
        if (child->kind() == NodeKind::Element && sameName(child->name(), lowerName))
            found = child.get();
    }
    return found ? std::optional<std::string>(tree.value(*found)) : std::nullopt;
}

std::string describe(const EntryTree &tree, std::size_t position, const Item &block)
{
    return "add-on block " + std::to_string(position) + " \"" + elementValue(tree, block, "name").value_or("")
        + "\"";
}

// Appends a copy of `item` and everything below it to `to`, under `parent`
// or among the roots.
Item &copyInto(EntryTree &to, Item *parent, const EntryTree &from, const Item &item)
{
    Item &copy = parent ? to.appendChild(*parent, item.name(), from.value(item), item.kind())
                        : to.appendRoot(item.name(), from.value(item), item.kind());
    for (const auto &child : item.children())
        copyInto(to, &copy, from, *child);
    return copy;
}

// Sets every `element` of the block at root row `row` to `value`; a block
// without one gets it as its last element.
void setElement(EntryTree &tree, std::size_t row, const AddonElement &element, const std::string &value)
{
    const std::string lowerName = lowerAZ(element.name);
    Item &block = *tree.roots()[row];
    bool found = false;
    for (const auto &child : block.children()) {
        if (child->kind() == NodeKind::Element && sameName(child->name(), lowerName)) {
            tree.setValue(*child, value);
            found = true;
        }
    }
    if (found)
        return;
    // Items are only ever appended at the end of the walk: a block further
    // up takes its new element in a copy of the tree.
    if (row + 1 == tree.roots().size()) {
        tree.appendChild(block, std::string(element.name), value);
        return;
    }
    EntryTree rebuilt;
    for (const auto &root : tree.roots()) {
        Item &copy = copyInto(rebuilt, nullptr, tree, *root);
        if (root->row() == row)
            rebuilt.appendChild(copy, std::string(element.name), value);
    }
    tree.swap(rebuilt);
}

// A list read to be shown or changed.
struct OpenList {
    std::string file;  // as every message names it
    EntryTree tree;
    DocumentValues values;
    FileStamp read;                        // what the file held: the change check's reference
    std::unique_ptr<BackupWriter> backup;  // put in place with the change; null when none is written
    bool repaired = false;                 // damaged: the tree is what the recovering reader made of it
};

struct OpenHow {
    bool newIfMissing = false;  // start from the header block, as the editor does
    bool backup = false;
    bool repair = false;
};

// Reads the list start-up settled on into `list` as the editor opens it.
// Returns 0, or 2 after saying why it cannot be read or is damaged.
int openList(const StartupState &state, const OpenHow &how, OpenList &list, std::ostream &report,
             std::ostream &err)
{
    list.file = pathText(state.launchFile);
    list.values = state.values;
    std::error_code error;
    if (how.newIfMissing && !fs::exists(state.launchFile, error)) {
        addHeaderBlock(list.tree, state.values.LaunchFileName);
        return 0;
    }
    // The backup comes from the bytes the load reads, and waits for the change.
    if (how.backup && fs::is_regular_file(state.launchFile, error))
        list.backup = std::make_unique<BackupWriter>(state.launchFile);
    try {
        (void)loadStamped(list.tree, list.values, state.launchFile, list.read, [&](std::string_view bytes) {
            if (list.backup)
                list.backup->write(bytes);
        });
    } catch (const LoadError &failure) {
        list.backup.reset();
        if (cannotBeRead(failure.reason()) || !how.repair) {
            err << "pellugo-cli: " << failure.what();
            if (!cannotBeRead(failure.reason()))
                err << "; run `pellugo-cli repair` first, or give --repair";
            err << '\n';
            return 2;
        }
        list.read = stampOf(state.launchFile);
        if (!recoverDamaged(list.file, list.tree, list.values, report, err))
            return 2;
        list.repaired = true;
    }
    // The name the simulator knows the file by, as header blocks record it.
    list.values.LaunchFileName = state.launchFileWindowsName;
    return 0;
}

// Writes the changed list as the editor saves it, or with `dryRun` prints
// its bytes to `out` instead. Returns 0, or 1 when another program changed
// the file meanwhile.
int saveList(OpenList &list, bool dryRun, std::ostream &out, std::ostream &report, std::ostream &err)
{
    if (dryRun) {
        printLayout(list.tree, list.values, out);
        return 0;
    }
    if (changedSinceRead(list.file, list.read, err))
        return 1;
    if (list.repaired)
        keepDamagedOriginal(list.file, report);
    if (list.backup)
        list.backup->commit();
    SaveTree(list.tree, list.values, list.file);
    return 0;
}

// PATH as the list is to name it: on Linux a path from "/" is one of this
// host, written in its Windows form through the Wine prefix as the browse
// button writes it; other paths, and every path on Windows, stay as given.
// Nothing, after saying why, when no drive of the prefix reaches it.
std::optional<std::string> listPath(const StartupState &state, const std::string &path, std::ostream &err)
{
#ifndef _WIN32
    if (path.starts_with('/')) {
        ChosenPath chosen = chosenPath(state, pathFromUtf8(path));
        if (!chosen.windowsPath)
            err << "pellugo-cli: " << pathText(state.launchFile) << ": " << chosen.refusal << '\n';
        return chosen.windowsPath;
    }
#else
    (void)state;
    (void)err;
#endif
    return path;
}

// Positions from 1 of the blocks `selector` picks (a Path already in the
// list's form), or the exit status after saying why there are none to change.
int selectBlocks(const OpenList &list, const BlockSelector &selector, bool all, std::vector<std::size_t> &picked,
                 std::ostream &err)
{
    const std::vector<std::size_t> rows = blockRows(list.tree);
    const auto blockAt = [&](std::size_t position) -> const Item & { return *list.tree.roots()[rows[position - 1]]; };
    std::string what;
    switch (selector.by) {
    case BlockSelector::By::Index: {
        const std::size_t position = std::stoul(selector.value);
        if (position == 0 || position > rows.size()) {
            err << "pellugo-cli: " << list.file << ": there is no add-on block " << selector.value << "; the list has "
                << rows.size() << '\n';
            return 1;
        }
        picked.push_back(position);
        return 0;
    }
    case BlockSelector::By::Name:
        what = "the Name \"" + selector.value + "\"";
        for (std::size_t position = 1; position <= rows.size(); ++position) {
            if (elementValue(list.tree, blockAt(position), "name") == selector.value)
                picked.push_back(position);
        }
        break;
    case BlockSelector::By::Path:
        what = "the Path " + selector.value;
        for (std::size_t position = 1; position <= rows.size(); ++position) {
            const std::optional<std::string> path = elementValue(list.tree, blockAt(position), "path");
            if (path && pathKey(*path) == pathKey(selector.value))
                picked.push_back(position);
        }
        break;
    }
    if (picked.empty()) {
        err << "pellugo-cli: " << list.file << ": no add-on block has " << what << '\n';
        return 1;
    }
    if (picked.size() > 1 && !all) {
        err << "pellugo-cli: " << list.file << ": " << picked.size() << " add-on blocks have " << what << ":";
        for (const std::size_t position : picked)
            err << "\n  " << describe(list.tree, position, blockAt(position));
        err << "\npellugo-cli: give --all to change every one, or --index N for one\n";
        return 1;
    }
    return 0;
}

// The values `add` gives a block, in the vocabulary's order: every element
// the mode's new block holds, and the library's start and stop names when
// given.
std::vector<std::pair<const AddonElement *, std::string>> addedValues(const EditRequest &request, Mode mode,
                                                                       const std::string &path)
{
    std::vector<std::pair<const AddonElement *, std::string>> values;
    for (const AddonElement &element : addonElements()) {
        if (!belongsTo(element, mode))
            continue;
        std::optional<std::string> value;
        if (&element == &vocabulary("disabled"))
            value = std::string(boolWord(request.disabled));
        else if (&element == &vocabulary("manualload"))
            value = std::string(boolWord(request.manualLoad));
        else if (&element == &vocabulary("name"))
            value = request.name;
        else if (&element == &vocabulary("path"))
            value = path;
        else if (&element == &vocabulary("commandline"))
            value = request.args;
        else if (&element == &vocabulary("newconsole") && request.newConsole)
            value = std::string(boolWord(*request.newConsole));
        else if (&element == &vocabulary("dllstartname"))
            value = request.dllStart;
        else if (&element == &vocabulary("dllstopname"))
            value = request.dllStop;
        if (!value && element.inNewBlock)
            value = std::string(element.newValue);
        if (value)
            values.emplace_back(&element, std::move(*value));
    }
    return values;
}

// Says why `request` does not fit the list's mode or its own values; nothing
// when it does. The element a flag stands for has to be one the mode's
// blocks hold.
std::optional<std::string> wrongRequest(const EditRequest &request, Mode mode)
{
    const auto notInMode = [&](std::string_view option, const AddonElement &element) {
        return std::string(option) + " is not for " + std::string(modeList(mode)) + ": its add-on blocks hold no "
            + std::string(element.name);
    };
    if (request.verb == "add") {
        if (request.path.empty())
            return "add takes a --path that is not empty";
        const std::pair<bool, const char *> flags[] = {
            {request.args.has_value(), "commandline"},
            {request.newConsole.has_value(), "newconsole"},
            {request.dllStart.has_value(), "dllstartname"},
            {request.dllStop.has_value(), "dllstopname"},
        };
        const char *options[] = {"--args", "--new-console", "--dll-start", "--dll-stop"};
        for (std::size_t at = 0; at < std::size(flags); ++at) {
            if (flags[at].first && !belongsTo(vocabulary(flags[at].second), mode))
                return notInMode(options[at], vocabulary(flags[at].second));
        }
        if (request.dllStart.has_value() != request.dllStop.has_value())
            return "--dll-start and --dll-stop go together";
    }
    if (request.selector && request.selector->by == BlockSelector::By::Index) {
        const std::string &index = request.selector->value;
        if (index.empty() || index.size() > 9 || !std::all_of(index.begin(), index.end(), [](char c) {
                return c >= '0' && c <= '9';
            }) || std::stoul(index) == 0)
            return "--index takes a position from 1, as list shows it";
    }
    if (request.verb == "set") {
        const AddonElement *element = addonElement(request.element);
        if (!element) {
            std::string known;
            for (const AddonElement &each : addonElements()) {
                if (belongsTo(each, mode))
                    known += (known.empty() ? "" : ", ") + std::string(each.name);
            }
            return "\"" + request.element + "\" is no element of an add-on block; " + std::string(modeList(mode))
                + "'s are " + known;
        }
        if (!belongsTo(*element, mode))
            return std::string(modeList(mode)) + "'s add-on blocks hold no " + std::string(element->name);
        if (isBooleanName(element->name) && !sameName(request.value, "true") && !sameName(request.value, "false"))
            return std::string(element->name) + " takes True or False, not \"" + request.value + "\"";
    }
    return std::nullopt;
}

void writeElements(JsonWriter &json, const EntryTree &tree, const std::vector<std::unique_ptr<Item>> &items,
                   bool skipBlocks)
{
    json.beginArray();
    for (const auto &item : items) {
        if (item->kind() != NodeKind::Element || (skipBlocks && isAddonBlock(*item)))
            continue;
        json.beginObject();
        json.member("element", item->name());
        json.member("value", tree.value(*item));
        json.endObject();
    }
    json.endArray();
}

} // namespace

int runList(const StartupState &state, bool json, std::ostream &out, std::ostream &err)
{
    OpenList list;
    if (const int status = openList(state, {}, list, err, err); status != 0)
        return status;
    const std::vector<std::size_t> rows = blockRows(list.tree);
    if (!json) {
        for (std::size_t position = 1; position <= rows.size(); ++position) {
            const Item &block = *list.tree.roots()[rows[position - 1]];
            out << position;
            for (const char *element : {"disabled", "name", "path"})
                out << '\t' << escaped(elementValue(list.tree, block, element).value_or(""));
            out << '\n';
        }
        return 0;
    }
    JsonWriter writer(out);
    writer.beginObject();
    writer.member("file", list.file);
    writer.member("mode", state.mode == Mode::Dll ? "dll" : "exe");
    writer.member("type", list.values.DocTypeValue.str());
    writer.member("version", list.values.DocVersionValue.str());
    writer.key("header");
    writeElements(writer, list.tree, list.tree.roots(), true);
    writer.key("addons");
    writer.beginArray();
    for (std::size_t position = 1; position <= rows.size(); ++position) {
        const Item &block = *list.tree.roots()[rows[position - 1]];
        writer.beginObject();
        writer.member("index", position);
        for (const char *element : {"disabled", "name", "path"})
            writer.member(element, elementValue(list.tree, block, element));
        writer.key("elements");
        writeElements(writer, list.tree, block.children(), false);
        writer.endObject();
    }
    writer.endArray();
    writer.endObject();
    return 0;
}

int runEdit(const StartupState &state, const EditRequest &request, std::ostream &out, std::ostream &err)
{
    const std::string file = pathText(state.launchFile);
    if (const std::optional<std::string> wrong = wrongRequest(request, state.mode)) {
        err << "pellugo-cli: " << file << ": " << *wrong << '\n';
        return 2;
    }
    // Paths are compared and written in the form the simulator reads.
    EditRequest given = request;
    const auto convert = [&](std::string &path) {
        const std::optional<std::string> converted = listPath(state, path, err);
        if (converted)
            path = *converted;
        return converted.has_value();
    };
    if (given.verb == "add" && !convert(given.path))
        return 1;
    if (given.selector && given.selector->by == BlockSelector::By::Path && !convert(given.selector->value))
        return 1;
    const AddonElement *element = given.verb == "set" ? addonElement(given.element) : nullptr;
    if (element) {
        if (isBooleanName(element->name))
            given.value = boolWord(isTrue(given.value));
        else if (element == &vocabulary("path") && !convert(given.value))
            return 1;
    }

    // With the list on standard output, what was done goes beside it.
    std::ostream &report = given.dryRun ? err : out;
    OpenList list;
    const OpenHow how{given.verb == "add", !given.dryRun, given.repair};
    if (const int status = openList(state, how, list, report, err); status != 0)
        return status;

    if (given.verb == "add") {
        const std::vector<std::size_t> rows = blockRows(list.tree);
        std::size_t position = 0;
        for (std::size_t at = 0; at < rows.size() && position == 0; ++at) {
            const std::optional<std::string> path = elementValue(list.tree, *list.tree.roots()[rows[at]], "path");
            if (path && pathKey(*path) == pathKey(given.path))
                position = at + 1;
        }
        const bool update = position > 0;
        const std::size_t row = update ? rows[position - 1] : addAddonBlock(list.tree, state.mode).row();
        if (!update)
            position = rows.size() + 1;
        for (const auto &[added, value] : addedValues(given, state.mode, given.path))
            setElement(list.tree, row, *added, value);
        const std::string block = describe(list.tree, position, *list.tree.roots()[row]);
        if (const int status = saveList(list, given.dryRun, out, report, err); status != 0)
            return status;
        if (update)
            report << file << ": " << block << " has the same Path; updated it in place\n";
        else
            report << file << ": added " << block << '\n';
        return 0;
    }

    std::vector<std::size_t> picked;
    if (const int status = selectBlocks(list, *given.selector, given.all, picked, err); status != 0)
        return status;
    const std::vector<std::size_t> rows = blockRows(list.tree);
    std::vector<std::string> done;
    // From the last block up, so that removing one moves none still to do.
    for (auto position = picked.rbegin(); position != picked.rend(); ++position) {
        const std::size_t row = rows[*position - 1];
        const std::string block = describe(list.tree, *position, *list.tree.roots()[row]);
        if (given.verb == "remove") {
            list.tree.remove(*list.tree.roots()[row]);
            done.push_back("removed " + block);
        } else if (given.verb == "enable" || given.verb == "disable") {
            setElement(list.tree, row, vocabulary("disabled"), std::string(boolWord(given.verb == "disable")));
            done.push_back((given.verb == "enable" ? "enabled " : "disabled ") + block);
        } else {
            setElement(list.tree, row, *element, given.value);
            done.push_back(block + ": " + std::string(element->name) + " is now \"" + given.value + "\"");
        }
    }
    if (const int status = saveList(list, given.dryRun, out, report, err); status != 0)
        return status;
    for (auto line = done.rbegin(); line != done.rend(); ++line)
        report << file << ": " << *line << '\n';
    return 0;
}

} // namespace pellugo
