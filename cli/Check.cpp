// `pellugo-cli check`: what is wrong with a list, found without changing it.

#include "cli/Verbs.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "cli/Json.h"
#include "document/ListSnapshot.h"
#include "document/Recover.h"
#include "document/Text.h"
#include "document/Vocabulary.h"
#include "startup/Paths.h"
#include "startup/Startup.h"

namespace pellugo {

namespace {

namespace fs = std::filesystem;

struct Finding {
    std::size_t line = 0;
    std::size_t column = 0;
    std::string kind;  // "error", "warning" or "note"
    std::string text;
};

void print(std::ostream &out, const std::string &file, const Finding &finding)
{
    out << file;
    if (finding.line > 0)
        out << ':' << finding.line << ':' << finding.column;
    out << ": " << finding.kind << ": " << finding.text << '\n';
}

// The warnings about the entries of a list that reads.
void warn(const EntryTree &tree, const Recovery &read, const Environment &env, std::vector<Finding> &findings)
{
    const auto placeOf = [&](const Item &item) {
        const std::size_t index = tree.absoluteIndex(item);
        return index < read.itemPlaces.size() ? read.itemPlaces[index] : std::pair<std::size_t, std::size_t>{0, 0};
    };
    const auto add = [&](const Item &item, std::string text) {
        const auto [line, column] = placeOf(item);
        findings.push_back({line, column, "warning", std::move(text)});
    };

    if (!sameName(read.rootName, "simbase.document"))
        findings.push_back({read.rootPlace.first, read.rootPlace.second, "warning",
                            "the list's root is <" + read.rootName + ">, not <SimBase.Document>"});

    // A block the simulator can start nothing from: no Path, or a blank one.
    for (const auto &root : tree.roots()) {
        if (!isAddonBlock(*root))
            continue;
        const Item *path = nullptr;
        for (const auto &child : root->children()) {
            if (sameName(child->name(), "path"))
                path = child.get();
        }
        if (path && !isBlank(tree.value(*path)))
            continue;
        const ValueControls controls = valueControlsFor(*root);
        const std::string name = controls.nameItem ? tree.value(*controls.nameItem) : std::string();
        add(*root, (isBlank(name) ? std::string("an add-on block without a name") : "the add-on block \"" + name + "\"")
                       + (path ? " has an empty Path" : " has no Path") + ": the simulator has nothing to start");
    }

    const HostSystem host = openHostSystem(env);
    const bool canResolve = host.findsPrograms();
    bool notedUnresolved = false;
    std::map<std::string, const Item *> firstWithPath;
    tree.walk([&](const Item &item, std::size_t) {
        const std::string &value = tree.value(item);
        if (isBooleanName(item.name()) && !item.hasChildren() && !sameName(value, "true") && !sameName(value, "false"))
            add(item, "<" + item.name() + "> holds \"" + value + "\"; the simulator reads only True and False");
        if (!sameName(item.name(), "path") || !item.parent() || !isAddonBlock(*item.parent()) || isBlank(value))
            return;
        const auto [known, fresh] = firstWithPath.emplace(pathKey(value), &item);
        if (!fresh)
            add(item, "the program " + value + " is registered twice; the first block is on line "
                          + std::to_string(placeOf(*known->second).first));
        if (!canResolve) {
            if (!notedUnresolved) {
                notedUnresolved = true;
                findings.push_back({0, 0, "note", "programs are not looked for: no Wine prefix was found"});
            }
            return;
        }
        std::error_code error;
        if (!fs::exists(host.paths->hostPathFor(value), error))
            add(item, "the program " + value + " does not exist");
    });
}

} // namespace

int runCheck(const std::string &file, const Environment &env, std::ostream &out, std::ostream &err, bool json)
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
        warn(read, recovery, env, findings);
    std::stable_sort(findings.begin(), findings.end(), [](const Finding &a, const Finding &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    const bool warnings = std::any_of(findings.begin(), findings.end(),
                                      [](const Finding &finding) { return finding.kind == "warning"; });
    if (json) {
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
