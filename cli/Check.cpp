// `pellugo-cli check`: what is wrong with a list, found without changing it.

#include "cli/Verbs.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "cli/Json.h"
#include "document/AddonBlocks.h"
#include "document/ListSnapshot.h"
#include "document/Recover.h"
#include "document/Text.h"
#include "document/Utf8.h"
#include "document/Vocabulary.h"
#include "addons/EntryRules.h"
#include "host/Paths.h"
#include "host/SimulatorLists.h"
#include "startup/Startup.h"

namespace pellugo {

namespace {

namespace fs = std::filesystem;

struct Finding {
    Finding(std::size_t line, std::size_t column, std::string kind, std::string text)
        : line(line), column(column), kind(std::move(kind)), text(std::move(text))
    {
    }

    std::size_t line = 0;
    std::size_t column = 0;
    std::string kind;  // "error", "warning" or "note"
    std::string text;
    std::string_view rule;            // an entry rule's key; empty for the reader's own findings
    std::size_t block = 0;            // the add-on block's position from 1; 0: none
    std::optional<std::string> name;  // that block's Name
};

void print(Output &out, const std::string &file, const Finding &finding)
{
    out << file;
    if (finding.line > 0)
        out << ':' << finding.line << ':' << finding.column;
    out << ": " << finding.kind << ": " << finding.text << '\n';
}

const char *kindOf(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
        break;
    }
    return "note";
}

// The warnings and notes about the entries of a list that reads: the
// reader's own about its root and on/off values, then every entry rule's.
void warn(const std::string &file, const EntryTree &tree, const DocumentValues &values, const Recovery &read,
          const Environment &env, const CheckOptions &options, std::vector<Finding> &findings)
{
    const auto placeOf = [&](const Item &item) {
        const std::size_t index = tree.absoluteIndex(item);
        return index < read.itemPlaces.size() ? read.itemPlaces[index] : std::pair<std::size_t, std::size_t>{0, 0};
    };

    if (!sameName(read.rootName, "simbase.document"))
        findings.push_back({read.rootPlace.first, read.rootPlace.second, "warning",
                            "the list's root is <" + read.rootName + ">, not <SimBase.Document>"});
    tree.walk([&](const Item &item, std::size_t) {
        const std::string &value = tree.value(item);
        if (isBooleanName(item.name()) && !item.hasChildren() && !sameName(value, "true") && !sameName(value, "false")) {
            const auto [line, column] = placeOf(item);
            findings.push_back({line, column, "warning",
                                "<" + item.name() + "> holds \"" + value + "\"; the simulator reads only True and False"});
        }
    });

    // The simulator's own file names say which list it is, as for the editor.
    const fs::path list = pathFromUtf8(file);
    const Mode mode = options.dllMode || isDllListName(pathText(list.filename())) ? Mode::Dll : Mode::Exe;
    const HostSystem host = openHostSystemOfList(env.currentFolder() / list, env, mode);
    std::vector<std::string> registryErrors;
    const JudgeContext context = judgeContextOf(&host, list, mode, false, options.simulator, registryErrors);
    for (const std::string &error : registryErrors)
        findings.push_back({0, 0, "note", error});

    for (const EntryFinding &finding : judgeList(tree, values, context)) {
        // That nothing was looked for is about the host, not a place in the file.
        const auto [line, column] = finding.item ? placeOf(*finding.item)
                                    : finding.rule == RuleId::NotLookedFor ? std::pair<std::size_t, std::size_t>{0, 0}
                                                                           : read.rootPlace;
        Finding &added = findings.emplace_back(line, column, kindOf(finding.severity), finding.text);
        added.rule = entryRule(finding.rule).key;
        added.block = finding.block;
        if (finding.item)
            added.name = fieldValue(tree, *finding.item, AddonField::Name);
    }
}

} // namespace

int runCheck(const std::string &file, const Environment &env, Output &out, Output &err,
             const CheckOptions &options)
{
    std::vector<Finding> findings;
    const ListSnapshot snapshot(pathFromUtf8(file), DocumentValues{});
    const ReadFault fault = snapshot.fault();
    if (fault == ReadFault::Missing || fault == ReadFault::NotRegular || fault == ReadFault::CannotRead) {
        err << "pellugo-cli: "
            << (fault == ReadFault::Missing ? file + ": there is no such file" : std::string(snapshot.error()->what()))
            << '\n';
        return 2;
    }
    const bool errors = fault != ReadFault::None;
    // Read again as a person would repair it: the places of the entries, and
    // for a list that does not load, everything that stops it.
    EntryTree read;
    DocumentValues readValues;
    const Recovery recovery = recoverTree(read, readValues, snapshot.bytes());
    if (errors) {
        for (const Repair &repair : recovery.repairs)
            findings.push_back({repair.line, repair.column, "error", repair.problem});
        if (!recovery.recovered)
            findings.push_back({0, 0, "error", recovery.nothingFound});
        if (findings.empty())
            findings.push_back({0, 0, "error", "the file cannot be read"});
    }
    if (recovery.recovered)
        warn(file, read, readValues, recovery, env, options, findings);
    std::stable_sort(findings.begin(), findings.end(), [](const Finding &a, const Finding &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    const bool warnings = std::any_of(findings.begin(), findings.end(),
                                      [](const Finding &finding) { return finding.kind == "warning"; });
    if (options.json) {
        JsonWriter writer(out);
        writer.beginObject();
        writer.member("file", file);
        writer.key("findings");
        writer.beginArray();
        for (const Finding &finding : findings) {
            writer.beginObject();
            for (const auto &[key, number] : {std::pair{"line", finding.line}, std::pair{"column", finding.column}}) {
                writer.key(key);
                if (finding.line > 0)
                    writer.value(number);
                else
                    writer.null();
            }
            writer.member("kind", finding.kind);
            writer.member("text", finding.text);
            writer.key("rule");
            if (finding.rule.empty())
                writer.null();
            else
                writer.value(finding.rule);
            writer.key("block");
            if (finding.block > 0)
                writer.value(finding.block);
            else
                writer.null();
            writer.member("name", finding.name);
            writer.endObject();
        }
        writer.endArray();
        writer.endObject();
    } else {
        for (const Finding &finding : findings)
            print(out, file, finding);
    }
    return errors ? 2 : warnings ? 1 : 0;
}

} // namespace pellugo
