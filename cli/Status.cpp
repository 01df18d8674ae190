// `pellugo-cli status`: which programs of a list run and which libraries the
// simulator has loaded, one line or one JSON object each.

#include "cli/Status.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Backups.h"
#include "cli/Json.h"
#include "cli/ListFile.h"
#include "document/Utf8.h"
#include "addons/AddonStatus.h"
#include "document/ListSession.h"

namespace pellugo {

namespace {

namespace fs = std::filesystem;

// "a, b, c"
std::string joined(const std::vector<std::string> &words)
{
    // The separator goes in only when `text` already holds something: "a" and "b" give "a", then
    // "a, b". No words give an empty string.
    std::string text;
    for (const std::string &word : words)
        text += (text.empty() ? "" : ", ") + word;
    return text;
}

// Puts one process of an add-on into words for the text output. How it stands to the simulator is
// added only while the simulator runs, as there is nothing to compare with otherwise.
std::string processText(const ProgramRun &run, bool simulatorRuns)
{
    std::string text = "process " + std::to_string(run.process.id) + " since " + timeText(run.process.started, false);
    if (simulatorRuns) {
        text += run.afterSimulator ? ", after the simulator" : ", before the simulator";
        // Three states: the outer test finds out whether the answer is known, the inner one reads
        // it. Testing only the outer one would turn a known "no" into "started by it".
        if (run.startedBySimulator)
            text += *run.startedBySimulator ? ", started by it" : ", not started by it";
        else
            text += ", by it or not cannot be told";
    }
    return text;
}

// Writes tab-separated lines: the simulator first, then one for each add-on with its index, name,
// program and state. Names and paths go through escaped, so that a tab or line break in them
// cannot add a field or a line.
void printText(const ListStatus &status, Mode mode, Output &out)
{
    out << "simulator\t" << joined(status.simulatorPrograms);
    if (status.simulator)
        out << "\truns\tprocess " << status.simulator->id << " since " << timeText(status.simulator->started, false)
            << '\n';
    else
        out << "\tdoes not run\n";
    // A block with neither program nor path still gets an empty field, which keeps the state in
    // the fourth column.
    for (const AddonStatus &addon : status.addons) {
        // A starter block is shown by the program it starts.
        out << addon.index << '\t' << escaped(addon.name.value_or("")) << '\t'
            << escaped(addon.program.value_or(addon.path.value_or(""))) << '\t';
        // For dll.xml an empty `loaded` means that neither answer is known; whether the simulator
        // runs then picks the reason told.
        if (mode == Mode::Dll) {
            if (addon.loaded)
                out << (*addon.loaded ? "loaded" : "not loaded");
            else
                out << (status.simulator ? "not known: the simulator's libraries cannot be read"
                                         : "not known: the simulator does not run");
        } else if (addon.runs.empty()) {
            out << "does not run";
        } else {
            out << "runs";
            // Each process is a field of its own, so the number of fields varies: a program with
            // two processes gives a line of six.
            for (const ProgramRun &run : addon.runs)
                out << '\t' << processText(run, status.simulator.has_value());
        }
        out << '\n';
    }
}

// Writes the same findings as one JSON object. An add-on's keys depend on the mode: `loaded` for
// dll.xml, `running` and `processes` for exe.xml. The calls follow the nesting of the output, so
// each begin call needs its end call before the next key of the enclosing object.
void printJson(const ListStatus &status, const StartupState &state, const std::optional<fs::path> &prefix,
               Output &out)
{
    const bool simulatorRuns = status.simulator.has_value();
    JsonWriter writer(out);
    writer.beginObject();
    writer.member("file", pathText(state.launchFile));
    writer.member("mode", state.mode == Mode::Dll ? "dll" : "exe");
    writer.member("prefix", prefix ? std::optional<std::string>(pathText(*prefix)) : std::nullopt);
    writer.member("unreadable", status.unreadable);
    writer.key("simulator");
    writer.beginObject();
    writer.key("programs");
    writer.beginArray();
    for (const std::string &program : status.simulatorPrograms)
        writer.value(program);
    writer.endArray();
    writer.member("running", simulatorRuns);
    // These three keys exist only while the simulator runs, so a reader has to look at `running`
    // first.
    if (simulatorRuns) {
        writer.member("process", static_cast<std::int64_t>(status.simulator->id));
        writer.member("program", status.simulator->program);
        writer.member("started", timeText(status.simulator->started, true));
    }
    writer.endObject();
    writer.key("addons");
    writer.beginArray();
    for (const AddonStatus &addon : status.addons) {
        writer.beginObject();
        writer.member("index", addon.index);
        writer.member("name", addon.name);
        writer.member("path", addon.path);
        if (addon.program)
            writer.member("program", addon.program);
        if (state.mode == Mode::Dll) {
            // The key is written either way; null stands for not known and must not be read as
            // false.
            writer.key("loaded");
            if (addon.loaded)
                writer.value(*addon.loaded);
            else
                writer.null();
        } else {
            writer.member("running", !addon.runs.empty());
            writer.key("processes");
            writer.beginArray();
            for (const ProgramRun &run : addon.runs) {
                writer.beginObject();
                writer.member("process", static_cast<std::int64_t>(run.process.id));
                writer.member("started", timeText(run.process.started, true));
                writer.key("afterSimulator");
                // afterSimulator says nothing without a running simulator, so null is written in
                // place of its value.
                simulatorRuns ? writer.value(run.afterSimulator) : writer.null();
                writer.key("startedBySimulator");
                run.startedBySimulator ? writer.value(*run.startedBySimulator) : writer.null();
                writer.endObject();
            }
            writer.endArray();
        }
        writer.endObject();
    }
    writer.endArray();
    writer.endObject();
}

} // namespace

// Reads the list, settles which processes can belong to its simulator, looks at them and prints
// what it found. Exit status 2 means that one of the first three steps failed. 0 means that the
// look succeeded, even when nothing runs, so a script must read the output to learn the state.
int runStatus(const StartupState &state, const SimulatorLocation *simulator, bool json, const fs::path &procFolder,
              Output &out, Output &err)
{
    const ListSession list(state.launchFile, state.values, ListOpening{OnDamage::Refuse, false, true});
    if (list.refusal() != ReadFault::None)
        return refuseList(list, RepairHint::RepairVerb, err);
    const std::optional<ProcessSource> source = processSourceFor(state, simulator);
    if (!source) {
        err << "pellugo-cli: " << pathText(state.launchFile)
            << " lies in no Wine prefix and none was found, so no process can be its simulator's\n";
        return 2;
    }
    const std::optional<ListStatus> status = lookAtList(list.tree(), state.mode, procFolder, source->prefix,
                                                        *source->paths, source->simulatorPrograms);
    // Empty when the processes cannot be read at all; single ones that cannot be read are counted
    // in `unreadable` and do not stop the verb.
    if (!status) {
        err << "pellugo-cli: the running processes cannot be read";
        if (!procFolder.empty())
            err << " from " << pathText(procFolder);
        err << '\n';
        return 2;
    }
    // A warning, not a failure: an add-on that runs only in such a process shows as not running.
    // It goes to `err` so that `out` holds nothing but the status; the JSON object has the count
    // as well.
    if (status->unreadable > 0)
        err << "pellugo-cli: " << status->unreadable
            << " of the running processes could not be read (other users'); their programs are left out\n";
    if (json)
        printJson(*status, state, source->prefix, out);
    else
        printText(*status, state.mode, out);
    return 0;
}

} // namespace pellugo
