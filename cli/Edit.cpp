// `pellugo-cli add`, `remove`, `enable`, `disable` and `set`: one change to
// the add-on blocks of a launch list, saved as the editor saves it.

#include "cli/Edit.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "addons/StarterBlocks.h"
#include "cli/ListFile.h"
#include "document/AddonBlocks.h"
#include "document/Text.h"
#include "document/Utf8.h"
#include "document/Vocabulary.h"
#include "startup/LaunchListPolicy.h"
#include "document/ListSession.h"

namespace pellugo {

std::string describe(const EntryTree &tree, std::size_t position)
{
    const Item &block = *tree.roots()[blockRows(tree)[position - 1]];
    return "add-on block " + std::to_string(position) + " \"" + fieldValue(tree, block, AddonField::Name).value_or("")
        + "\"";
}

namespace {

// The values `add` gives a block, in the vocabulary's order: every element
// the mode's new block holds, and the library's start and stop names when
// given; with `onlyNamed`, only those the command line names (Name, Path and
// the options given), as a block already in the list is updated.
std::vector<std::pair<AddonField, std::string>> addedValues(const EditRequest &request, Mode mode, bool onlyNamed)
{
    std::vector<std::pair<AddonField, std::string>> values;
    for (std::size_t at = 0; at < addonElements().size(); ++at) {
        const auto field = static_cast<AddonField>(at);
        const AddonElement &element = addonElement(field);
        if (!belongsTo(element, mode))
            continue;
        std::optional<std::string> value;
        switch (field) {
        case AddonField::Disabled:
            if (request.disabled || !onlyNamed)
                value = std::string(boolWord(request.disabled));
            break;
        case AddonField::ManualLoad:
            if (request.manualLoad || !onlyNamed)
                value = std::string(boolWord(request.manualLoad));
            break;
        case AddonField::Name: value = request.name; break;
        case AddonField::Path: value = request.path; break;
        case AddonField::CommandLine: value = request.args; break;
        case AddonField::NewConsole:
            if (request.newConsole)
                value = std::string(boolWord(*request.newConsole));
            break;
        case AddonField::DllStartName: value = request.dllStart; break;
        case AddonField::DllStopName: value = request.dllStop; break;
        }
        if (!value && element.inNewBlock && !onlyNamed)
            value = std::string(element.newValue);
        if (value)
            values.emplace_back(field, std::move(*value));
    }
    return values;
}

// Says why `request` does not fit the list's mode or its own values; nothing
// when it does. The element a flag stands for has to be one the mode's
// blocks hold.
std::optional<std::string> wrongRequest(const EditRequest &request, Mode mode)
{
    const auto notInMode = [&](std::string_view option, const AddonElement &element) {
        return std::string(option) + " is not for " + std::string(launchFileNameOf(mode)) + ": its add-on blocks hold no "
            + std::string(element.name);
    };
    if (request.verb == "add") {
        // Blanks alone name no program, as an empty value names none.
        if (isBlank(request.path))
            return "add takes a --path that is not empty";
        if (isBlank(request.name))
            return "add takes a --name that is not empty";
        const std::tuple<bool, AddonField, const char *> flags[] = {
            {request.args.has_value(), AddonField::CommandLine, "--args"},
            {request.newConsole.has_value(), AddonField::NewConsole, "--new-console"},
            {request.dllStart.has_value(), AddonField::DllStartName, "--dll-start"},
            {request.dllStop.has_value(), AddonField::DllStopName, "--dll-stop"},
        };
        for (const auto &[given, field, option] : flags) {
            if (given && !belongsTo(addonElement(field), mode))
                return notInMode(option, addonElement(field));
        }
        if (request.dllStart.has_value() != request.dllStop.has_value())
            return "--dll-start and --dll-stop go together";
    }
    if (request.startOptions || request.plain) {
        if (mode == Mode::Dll)
            return "start options are for exe.xml only: dll.xml's libraries are loaded into the simulator";
        const int wait = request.startOptions ? request.startOptions->waitSeconds : 0;
        if (wait < 0 || wait > MaxWaitSeconds)
            return "--wait takes the seconds to wait, from 0 to " + std::to_string(MaxWaitSeconds);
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
            return "\"" + request.element + "\" is no element of an add-on block; " + std::string(launchFileNameOf(mode))
                + "'s are " + known;
        }
        if (!belongsTo(*element, mode))
            return std::string(launchFileNameOf(mode)) + "'s add-on blocks hold no " + std::string(element->name);
        if (isBooleanName(element->name) && !sameName(request.value, "true") && !sameName(request.value, "false"))
            return std::string(element->name) + " takes True or False, not \"" + request.value + "\"";
        // A block without a program or without a name is no add-on the simulator can start.
        if ((element == &addonElement(AddonField::Path) || element == &addonElement(AddonField::Name))
            && isBlank(request.value))
            return "set takes a " + std::string(element->name) + " that is not empty";
    }
    return std::nullopt;
}

} // namespace

// PATH as the list is to name it: on Linux a path from "/" is one of this
// host, written in its Windows form through the Wine prefix as the browse
// button writes it; other paths, and every path on Windows, stay as given.
// Nothing, after saying why, when no drive of the prefix reaches it or a
// name in it holds a character Windows does not allow.
std::optional<std::string> listPath(const StartupState &state, const std::string &path, Output &err)
{
    if (usesWinePrefixes() && path.starts_with('/')) {
        ChosenPath chosen = chosenPath(state, pathFromUtf8(path));
        if (!chosen.windowsPath)
            err << "pellugo-cli: " << pathText(state.launchFile) << ": " << chosen.refusal << '\n';
        return chosen.windowsPath;
    }
    return path;
}

// Says why there are no blocks to change, or why there are too many; 0 when
// `picked` are the blocks to change.
int checkPicked(const EntryTree &tree, const std::string &file, const BlockSelector &selector, bool all,
                const std::vector<std::size_t> &picked, Output &err)
{
    if (selector.by == BlockSelector::By::Index && picked.empty()) {
        err << "pellugo-cli: " << file << ": there is no add-on block " << selector.value << "; the list has "
            << blockRows(tree).size() << '\n';
        return 1;
    }
    const std::string what = selector.by == BlockSelector::By::Name ? "the Name \"" + selector.value + "\""
                                                                    : "the Path " + selector.value;
    if (picked.empty()) {
        err << "pellugo-cli: " << file << ": no add-on block has " << what << '\n';
        return 1;
    }
    if (picked.size() > 1 && !all) {
        err << "pellugo-cli: " << file << ": " << picked.size() << " add-on blocks have " << what << ":";
        for (const std::size_t position : picked)
            err << "\n  " << describe(tree, position);
        err << "\npellugo-cli: give --all to change every one, or --index N for one\n";
        return 1;
    }
    return 0;
}

int runEdit(const StartupState &state, const EditRequest &request, Output &out, Output &err)
{
    if (request.block)
        return runAddBlocks(state, request, out, err);
    if (request.verb == "start-options")
        return runStartOptions(state, request, out, err);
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
    std::optional<std::string> starter;
    if (given.verb == "add" && given.startOptions) {
        starter = preparedStarter(state, given, out, err);
        if (!starter)
            return 1;
    }
    const AddonElement *element = given.verb == "set" ? addonElement(given.element) : nullptr;
    std::optional<AddonField> field;
    if (element) {
        field = static_cast<AddonField>(element - addonElements().data());
        if (isBooleanName(element->name))
            given.value = boolWord(isTrue(given.value));
        else if (*field == AddonField::Path && !convert(given.value))
            return 1;
    }

    // The change, made afresh to each version of the list read.
    const ListChange change = [&](ListSession &list, std::vector<std::string> &done) {
        EntryTree &tree = list.tree();
        if (given.verb == "add") {
            // A block that starts the same program through the starter (or
            // cmd.exe) is that program's block: made plain for the update,
            // then given its start options again, or those given.
            std::optional<StartOptions> options = given.startOptions;
            std::string starterPath = starter.value_or("");
            const std::vector<std::size_t> rows = blockRows(tree);
            for (const std::size_t row : rows) {
                const Item &block = *tree.roots()[row];
                const std::optional<std::string> program = startedProgramOf(tree, block);
                if (!program || pathKey(*program) != pathKey(given.path))
                    continue;
                const BlockStart start = blockStartOf(tree, block);
                if (!options && start.form == StartForm::Starter) {
                    options = start.options;
                    starterPath = fieldValue(tree, block, AddonField::Path).value_or("");
                }
                std::string problem;
                makePlain(tree, row, problem);
                break;
            }
            const AddOutcome added = addOrUpdateBlock(tree, state.mode, addedValues(given, state.mode, false),
                                                      addedValues(given, state.mode, true));
            if (options) {
                std::string problem;
                setStartOptions(tree, blockRows(tree)[added.position - 1], starterPath, *options, problem);
            }
            if (!added.updated) {
                done.push_back("added " + describe(tree, added.position));
            } else if (added.changes.empty()) {
                done.push_back(describe(tree, added.position)
                               + " has the same Path and holds these values already; nothing changed");
            } else {
                // What the user set and the command did not name stays.
                std::string line = describe(tree, added.position) + " has the same Path; updated it in place:";
                for (std::size_t at = 0; at < added.changes.size(); ++at) {
                    const FieldChange &change = added.changes[at];
                    line += std::string(at == 0 ? " " : ", ") + std::string(addonElement(change.field).name)
                            + (change.before ? " changed from \"" + *change.before + "\" to \"" : " added as \"")
                            + change.after + "\"";
                }
                done.push_back(line);
            }
            return 0;
        }
        const std::vector<std::size_t> picked = selectStartedBlocks(tree, *given.selector);
        if (const int status = checkPicked(tree, file, *given.selector, given.all, picked, err); status != 0)
            return status;
        const std::vector<std::size_t> rows = blockRows(tree);
        // From the last block up, so that removing one moves none still to do.
        for (auto position = picked.rbegin(); position != picked.rend(); ++position) {
            const std::size_t row = rows[*position - 1];
            const std::string block = describe(tree, *position);
            if (given.verb == "remove") {
                tree.remove(*tree.roots()[row]);
                done.push_back("removed " + block);
            } else if (given.verb == "enable" || given.verb == "disable") {
                setField(tree, row, AddonField::Disabled, std::string(boolWord(given.verb == "disable")));
                done.push_back((given.verb == "enable" ? "enabled " : "disabled ") + block);
            } else {
                setField(tree, row, *field, given.value);
                done.push_back(block + ": " + std::string(element->name) + " is now \"" + given.value + "\"");
            }
        }
        std::reverse(done.begin(), done.end());
        return 0;
    };

    return writeBlockChange(state, given, given.verb == "add", change, out, err);
}

int writeBlockChange(const StartupState &state, const EditRequest &request, bool newIfMissing,
                     const ListChange &change, Output &out, Output &err)
{
    ListWrite how;
    how.file = state.launchFile;
    how.start = state.values;
    how.opening = {request.repair ? OnDamage::Repair : OnDamage::Refuse, newIfMissing};
    how.hint = request.repair ? RepairHint::Repairing : RepairHint::RepairFlag;
    how.dryRun = request.dryRun;
    how.onlyChanges = true;
    // With the list on standard output, what was done goes beside it.
    return writeList(how, change, out, request.dryRun ? err : out, err);
}

EditRequest editRequestOf(const CommandLine &line, Input &in)
{
    EditRequest request;
    request.verb = line.command;
    request.dryRun = line.has("--dry-run");
    request.repair = line.has("--repair");
    request.all = line.has("--all");
    if (line.command == "add" && line.has("--block")) {
        request.block = line.value("--block");
        request.standardInput = &in;
        return request;
    }
    const bool startOption = line.has("--wait") || line.has("--after") || line.has("--sim-folder")
        || line.has("--close-with-simulator") || line.has("--minimized") || line.has("--once");
    if (startOption || line.command == "start-options") {
        StartOptions options;
        if (const std::optional<std::string> wait = line.value("--wait")) {
            const char *end = wait->data() + wait->size();
            const auto [stop, error] = std::from_chars(wait->data(), end, options.waitSeconds);
            if (wait->empty() || error != std::errc() || stop != end)
                options.waitSeconds = -1;
        }
        options.after = line.value("--after").value_or("");
        options.simFolder = line.has("--sim-folder");
        options.closeWithSimulator = line.has("--close-with-simulator");
        options.minimized = line.has("--minimized");
        options.once = line.has("--once");
        request.plain = line.has("--plain");
        if (!request.plain)
            request.startOptions = options;
    }
    if (line.command == "add") {
        request.name = *line.value("--name");
        request.path = *line.value("--path");
        request.args = line.value("--args");
        request.disabled = line.has("--disabled");
        request.manualLoad = line.has("--manual-load");
        if (line.has("--new-console") || line.has("--no-new-console"))
            request.newConsole = line.has("--new-console");
        request.dllStart = line.value("--dll-start");
        request.dllStop = line.value("--dll-stop");
        return request;
    }
    const std::pair<const char *, BlockSelector::By> kinds[] = {
        {"--name", BlockSelector::By::Name},
        {"--path", BlockSelector::By::Path},
        {"--index", BlockSelector::By::Index},
    };
    for (const auto &[option, by] : kinds) {
        if (line.has(option))
            request.selector = BlockSelector{by, *line.value(option)};
    }
    if (line.command == "set") {
        request.element = line.operands[0];
        request.value = line.operands[1];
    }
    return request;
}

} // namespace pellugo
