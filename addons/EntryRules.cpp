/*
 * Judges a launch list and reports what keeps its add-ons from starting, as findings with a
 * severity, a block position and a finished German or English text. judgeContextOf gathers what is
 * known of the host and the simulator; judgeList then runs a Judge over the list as a whole and
 * over its blocks in order. The checks of a block go from its text to the disk: name, Path,
 * starter command, file, and last the file's header. A finding that makes later checks pointless
 * ends them for that block. Without a host, the checks that need the disk are left out.
 */
#include "addons/EntryRules.h"

#include <algorithm>
#include <array>
#include <map>
#include <system_error>

#include "document/AddonBlocks.h"
#include "document/Text.h"
#include "addons/ProgramHeader.h"
#include "addons/StarterBlocks.h"
#include "host/SimulatorLists.h"

namespace pellugo {

namespace {

namespace fs = std::filesystem;

// entryRule uses the number of a RuleId as the index here, so the rows must stand in the order of
// the enumerators, without gaps. A new rule needs its row at the same position as its enumerator,
// or other rules get the wrong text and severity. The words in braces are the fields that filled
// replaces; one it does not know stays in the text as it is.
const std::vector<EntryRule> Table{
    {RuleId::ProgramMissing, "program-missing", Severity::Warning,
     "the file {path} does not exist",
     "die Datei {path} gibt es nicht"},
    {RuleId::PathIsFolder, "path-is-folder", Severity::Warning,
     "{path} is a folder: Path must name the file itself",
     "{path} ist ein Ordner: Path muss die Datei selbst nennen"},
    {RuleId::ScriptNotProgram, "script-not-program", Severity::Warning,
     "{path} is a {other} file, not a program: the simulator starts programs only; for a script, put its "
     "interpreter in Path and the script in CommandLine",
     "{path} ist eine {other}-Datei, kein Programm: Der Simulator startet nur Programme; bei einem Skript gehört "
     "sein Interpreter in Path und das Skript in CommandLine"},
    {RuleId::NotAWindowsProgram, "not-a-windows-program", Severity::Warning,
     "{path} is neither a Windows program nor a library: it does not start with their header",
     "{path} ist weder ein Windows-Programm noch eine Bibliothek: Die Datei beginnt nicht mit deren Kopf"},
    {RuleId::LibraryInExeList, "library-in-exe-list", Severity::Warning,
     "{path} is a library (DLL), not a program: exe.xml starts programs; a library belongs in dll.xml",
     "{path} ist eine Bibliothek (DLL), kein Programm: exe.xml startet Programme; eine Bibliothek gehört in "
     "dll.xml"},
    {RuleId::ProgramInDllList, "program-in-dll-list", Severity::Warning,
     "{path} is a program, not a library (DLL): dll.xml loads libraries; a program belongs in exe.xml",
     "{path} ist ein Programm, keine Bibliothek (DLL): dll.xml lädt Bibliotheken; ein Programm gehört in "
     "exe.xml"},
    {RuleId::WrongArchitecture, "wrong-architecture", Severity::Warning,
     "{path} is a library for {other}; {simulator} is a {bits}-bit program and cannot load it",
     "{path} ist eine Bibliothek für {other}; {simulator} ist ein {bits}-Bit-Programm und kann sie nicht laden"},
    {RuleId::SameProgramTwice, "same-program-twice", Severity::Warning,
     "{path} is registered twice; block {other} names it first",
     "{path} ist zweimal eingetragen; Block {other} nennt es zuerst"},
    {RuleId::DisabledCopy, "disabled-copy", Severity::Warning,
     "this block is switched off, but block {other} names {path} too and is on: that block is the one "
     "that counts",
     "dieser Block ist ausgeschaltet, aber Block {other} nennt {path} ebenfalls und ist eingeschaltet: Es zählt "
     "jener Block"},
    {RuleId::PathPadded, "path-padded", Severity::Warning,
     "the Path has quotes or blanks around it, which the simulator takes as part of the name: write {other}",
     "um den Path stehen Anführungszeichen oder Leerzeichen, die der Simulator als Teil des Namens nimmt: "
     "Schreiben Sie {other}"},
    {RuleId::RelativePath, "relative-path", Severity::Note,
     "{path} is not a full path: the simulator looks for it in its own folder, which the registry does not "
     "name here, so it was not looked for",
     "{path} ist kein vollständiger Pfad: Der Simulator sucht ihn in seinem eigenen Ordner, den die Registry "
     "hier nicht nennt; er wurde daher nicht gesucht"},
    {RuleId::OtherSimulatorFile, "other-simulator-file", Severity::Warning,
     "this is a {other} file, not a launch list: the simulator starts nothing from it",
     "dies ist eine {other}-Datei, keine Startliste: Der Simulator startet nichts daraus"},
    {RuleId::ListNotRead, "list-not-read", Severity::Warning,
     "{simulator} reads no {other}: nothing in this list is started",
     "{simulator} liest keine {other}: Nichts aus dieser Liste wird gestartet"},
    {RuleId::NoPath, "no-path", Severity::Warning,
     "the add-on block {name} has no Path: the simulator has nothing to start",
     "der AddOn-Block {name} hat keinen Path: Der Simulator hat nichts zu starten"},
    {RuleId::ProgramUnreadable, "program-unreadable", Severity::Warning,
     "{path} cannot be read ({other}), so it was not checked",
     "{path} lässt sich nicht lesen ({other}) und wurde daher nicht geprüft"},
    {RuleId::NotLookedFor, "not-looked-for", Severity::Note,
     "programs are not looked for: no Wine prefix was found",
     "Programme werden nicht gesucht: Es wurde kein Wine-Präfix gefunden"},
    {RuleId::BlockLetterCase, "block-letter-case", Severity::Warning,
     "the simulator reads add-on blocks written <Launch.Addon> only, letter case included: it skips this <{other}>",
     "der Simulator liest nur AddOn-Blöcke, die <Launch.Addon> geschrieben sind, mit dieser Groß- und "
     "Kleinschreibung: Diesen <{other}> überspringt er"},
    {RuleId::StarterMissing, "starter-missing", Severity::Warning,
     "this block starts its program through Pellugo's starter {path}, which is not there: the simulator starts "
     "nothing; set the block's start options again (pellugo-cli start-options --index {other} with them), which "
     "copies the starter there",
     "dieser Block startet sein Programm über Pellugos Starter {path}, den es dort nicht gibt: Der Simulator startet "
     "nichts; setzen Sie die Startoptionen des Blocks erneut (pellugo-cli start-options --index {other} mit "
     "ihnen), was den Starter dorthin kopiert"},
    {RuleId::StarterCommandLine, "starter-command-line", Severity::Warning,
     "the CommandLine of this block cannot be read: {other}; it starts nothing",
     "die CommandLine dieses Blocks lässt sich nicht lesen: {other}; er startet nichts"},
    {RuleId::CmdStart, "cmd-start", Severity::Note,
     "this block starts {path} through cmd.exe's START; Pellugo's starter starts it alike, without a console "
     "window: pellugo-cli start-options --index {other}",
     "dieser Block startet {path} über START von cmd.exe; Pellugos Starter startet es ebenso, ohne "
     "Konsolenfenster: pellugo-cli start-options --index {other}"},
};

// The words that fill a rule's text.
struct Words {
    std::string path;
    // Already quoted, or the words for a block without a name, so the rule texts put no quotes
    // around {name}.
    std::string name;
    // Means something different from rule to rule: the number of another block, a file extension,
    // a machine, an error message or the corrected Path.
    std::string other;
    // Empty when the simulator is not known, as is bits. The rules whose texts use the two are
    // raised only when it is known.
    std::string simulator;
    std::string bits;
};

// Goes through the text once from left to right and never looks again at what it has put in. A
// Path that happens to contain "{name}" is therefore shown as it is written.
std::string filled(std::string_view text, const Words &words)
{
    // Pointers spare a copy of each word; they are valid because words outlives the loop.
    const std::pair<std::string_view, const std::string *> fields[] = {
        {"{path}", &words.path}, {"{name}", &words.name}, {"{other}", &words.other},
        {"{simulator}", &words.simulator}, {"{bits}", &words.bits},
    };
    std::string result;
    for (std::size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const auto &[field, value] : fields) {
            if (text.substr(at).starts_with(field)) {
                result += *value;
                at += field.size();
                replaced = true;
                break;
            }
        }
        // Any other character, a lone brace included, is copied and the position moves on by one.
        // Since each turn moves forward, the loop ends.
        if (!replaced)
            result += text[at++];
    }
    return result;
}

// Script, document and shortcut file types people put in a Path by
// mistake, as their extensions in lower case.
constexpr std::array NotPrograms{
    ".ahk", ".au3", ".bat", ".cfg", ".cmd", ".doc", ".docx", ".htm", ".html", ".ini", ".jar", ".js",
    ".jse", ".json", ".lnk", ".log", ".lua", ".md",  ".pdf", ".pl",   ".ps1", ".py",  ".pyw", ".reg",
    ".rtf", ".sh",  ".txt", ".url", ".vbe", ".vbs", ".wsf", ".wsh", ".xml",
};

// The extension of a Path's file name when it is one of NotPrograms.
std::optional<std::string> notProgramExtension(std::string_view path)
{
    // The dot is searched in the file name alone, so the one in "C:\v1.2\tool" does not count as
    // the start of an extension.
    const std::string file = lowerAZ(fileNamePart(path));
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos)
        return std::nullopt;
    // The last dot decides: "tool.exe.bat" gives ".bat" and is reported, while "tool.bat.exe"
    // gives ".exe" and passes.
    const std::string extension = file.substr(dot);
    if (std::find(NotPrograms.begin(), NotPrograms.end(), extension) == NotPrograms.end())
        return std::nullopt;
    return extension;
}

// The Path without the quotes and blanks around it: straight ones, and the
// typographic ones a word processor puts around a path copied from an
// add-on's instructions.
std::string_view unpadded(std::string_view path)
{
    // The typographic quotes take several bytes each in UTF-8, so paddings are compared and cut as
    // whole strings; cutting single bytes would leave broken characters behind.
    static constexpr std::string_view Padding[] = {" ", "\t", "\r", "\n", "\"", "\u201C", "\u201D", "\u2018",
                                                   "\u2019", "\u00AB", "\u00BB", "\u201E"};
    // Quotes and blanks may be nested in any order, so rounds go on until one cuts nothing. For a
    // quoted path with a blank after the opening quote, the first round takes the quotes, the
    // second the blank, and the third finds nothing.
    for (bool cut = true; cut && !path.empty();) {
        cut = false;
        for (const std::string_view pad : Padding) {
            if (path.starts_with(pad)) {
                path.remove_prefix(pad.size());
                cut = true;
            }
            // Tested after the front has been cut: a Path that is a single quote is empty by now,
            // so it is not cut twice.
            if (path.ends_with(pad)) {
                path.remove_suffix(pad.size());
                cut = true;
            }
        }
    }
    // A view into the caller's text, valid no longer than that text. It is empty when there was
    // nothing but padding.
    return path;
}

std::string machineName(std::uint16_t machine, bool german)
{
    switch (machine) {
    case MachineI386:
        return german ? "32-Bit-Windows (x86)" : "32-bit Windows (x86)";
    case MachineAmd64:
        return german ? "64-Bit-Windows (x64)" : "64-bit Windows (x64)";
    case MachineArm64:
        return "ARM64";
    default: {
        constexpr char Digits[] = "0123456789ABCDEF";
        std::string hex = "0x";
        // Takes four bits at a time from the top, so the number has four digits, leading zeros
        // included: 0x0A2B gives 0, A, 2 and B.
        for (int shift = 12; shift >= 0; shift -= 4)
            hex += Digits[(machine >> shift) & 0xF];
        return (german ? "die Maschine " : "the machine ") + hex;
    }
    }
}

// One pass over one list. It keeps references to the tree, the values and the context, so all
// three must outlive it, and it gathers the findings in the order in which they are to be shown.
// run hands the findings over, so an object is good for a single run.
class Judge {
public:
    Judge(const EntryTree &tree, const DocumentValues &values, const JudgeContext &context)
        : m_tree(tree), m_values(values), m_context(context)
    {
        if (context.simulator)
            m_simulator = std::string(context.simulator->displayName);
    }

    std::vector<EntryFinding> run()
    {
        // Findings about the whole list come first and carry block number 0, which no block has,
        // as blocks count from 1.
        judgeWholeList();
        const std::vector<std::size_t> rows = blockRows(m_tree);
        std::map<std::string, std::vector<std::size_t>> byPath;  // pathKey -> block positions from 1
        std::vector<std::string> paths;
        std::vector<bool> disabled;
        // This first pass only collects. Whether a block is a copy can depend on a later one, so
        // the Paths and switches of all blocks must be known before any block is judged.
        for (std::size_t position = 1; position <= rows.size(); ++position) {
            const Item &block = *m_tree.roots()[rows[position - 1]];
            // A starter block is the program it starts; one whose program
            // cannot be told is no second of anything.
            const BlockStart start = blockStartOf(m_tree, block);
            const std::string path = start.problem.empty() ? start.program : std::string();
            // Both vectors get an entry for each block, even one with no usable Path; otherwise
            // position - 1 would point at the wrong block in the second pass.
            paths.emplace_back(unpadded(path));
            disabled.push_back(isTrue(fieldValue(m_tree, block, AddonField::Disabled).value_or("")));
            // A block the simulator skips is no second of anything.
            if (!paths.back().empty() && block.name() == "Launch.Addon")
                byPath[pathKey(paths.back())].push_back(position);
        }
        for (std::size_t position = 1; position <= rows.size(); ++position) {
            const Item &block = *m_tree.roots()[rows[position - 1]];
            const std::string &path = paths[position - 1];
            // Comes before the search for copies, so a block's own findings stand ahead of those
            // that compare it with others.
            judgeBlock(position, block);
            if (path.empty())
                continue;
            // Which of the blocks with this Path is started: the first one on.
            const std::vector<std::size_t> &same = byPath[pathKey(path)];
            if (same.size() < 2)
                continue;
            // The positions in same were added in ascending order, so the first hit is the topmost
            // block that is on.
            const auto firstOn = std::find_if(same.begin(), same.end(),
                                              [&](std::size_t each) { return !disabled[each - 1]; });
            // Say blocks 2, 5 and 7 name one program. If 2 is off and the others are on, 2 is a
            // disabled copy of 5, 5 gets nothing, and 7 is reported as a second of 5. If all are
            // off, no block counts, so 2 passes as the first and 5 and 7 are reported as seconds
            // of 2.
            if (disabled[position - 1] && firstOn != same.end())
                add(RuleId::DisabledCopy, position, &block, path, std::to_string(*firstOn));
            else if (!disabled[position - 1] && firstOn != same.end() && *firstOn != position)
                add(RuleId::SameProgramTwice, position, &block, path, std::to_string(*firstOn));
            else if (firstOn == same.end() && same.front() != position)
                add(RuleId::SameProgramTwice, position, &block, path, std::to_string(same.front()));
        }
        return std::move(m_findings);
    }

private:
    // All findings are made here, so the severity comes from the table and the text is filled in
    // at once. A finding about the whole list passes a null item, and its {name} stays empty.
    void add(RuleId id, std::size_t block, const Item *item, std::string path = {}, std::string other = {})
    {
        const EntryRule &rule = entryRule(id);
        Words words;
        words.path = std::move(path);
        words.other = std::move(other);
        words.simulator = m_simulator;
        if (m_context.simulator)
            words.bits = std::to_string(m_context.simulator->bits);
        if (item) {
            const std::optional<std::string> name = fieldValue(m_tree, *item, AddonField::Name);
            // A blank Name is treated like a missing one, so that the sentence does not show a
            // pair of empty quotes.
            words.name = name && !isBlank(*name) ? (m_context.german ? "„" + *name + "“" : "\"" + *name + "\"")
                                                 : (m_context.german ? "ohne Namen" : "without a name");
        }
        m_findings.push_back({id, rule.severity, block, item,
                              filled(m_context.german ? rule.german : rule.english, words)});
    }

    void judgeWholeList()
    {
        // A list with add-on blocks is a launch list whatever its Type says:
        // installers copy the root of another file with its Type.
        if (blockRows(m_tree).empty()) {
            // A SimConnect file is known by its Type or by a root element, so it is found even
            // when one of them is off. This test has to come first: its Type is not "launch"
            // either and would otherwise be reported under whatever spelling the file uses. A
            // blank Type alone is no reason for a finding.
            const std::string &type = m_values.DocTypeValue.str();
            if (sameName(type, "simconnect")
                || std::any_of(m_tree.roots().begin(), m_tree.roots().end(),
                               [](const auto &root) { return sameName(root->name(), "simconnect.comm"); }))
                add(RuleId::OtherSimulatorFile, 0, nullptr, {}, "SimConnect.xml");
            else if (!isBlank(type) && !sameName(type, "launch"))
                add(RuleId::OtherSimulatorFile, 0, nullptr, {}, type);
        }
        // An unknown simulator gives no finding here, since nothing can be said about which lists
        // it reads.
        if (const SimulatorLocation *simulator = m_context.simulator) {
            const bool dll = m_context.mode == Mode::Dll;
            if (!(dll ? simulator->dllList : simulator->exeList))
                add(RuleId::ListNotRead, 0, nullptr, {}, std::string(launchFileNameOf(m_context.mode)));
        }
        // Said once for the list rather than for each block, and only if some block has a Path
        // that would have been looked for.
        if (!m_context.host) {
            const std::vector<std::size_t> rows = blockRows(m_tree);
            if (std::any_of(rows.begin(), rows.end(), [&](std::size_t row) {
                    return !isBlank(fieldValue(m_tree, *m_tree.roots()[row], AddonField::Path).value_or(""));
                }))
                add(RuleId::NotLookedFor, 0, nullptr);
        }
    }

    void judgeBlock(std::size_t position, const Item &block)
    {
        // XML names, and the simulator's reading of them, keep their letter case.
        if (block.name() != "Launch.Addon") {
            // The simulator skips this block whatever it holds, so further findings about its Path
            // would only distract.
            add(RuleId::BlockLetterCase, position, &block, {}, block.name());
            return;
        }
        const std::string written = fieldValue(m_tree, block, AddonField::Path).value_or("");
        const std::string path(unpadded(written));
        // Tested after the padding is gone, so a Path made of quotes and blanks counts as no Path.
        if (path.empty()) {
            add(RuleId::NoPath, position, &block);
            return;
        }
        // The finding offers the cut Path as the text to write. The checks below go on with the
        // cut form too, so the padding does not also make the file seem missing.
        if (path != written)
            add(RuleId::PathPadded, position, &block, written, path);
        const BlockStart start = blockStartOf(m_tree, block);
        if (!judgeStart(position, block, path, start))
            return;
        // For a block that goes through a starter or cmd.exe, the program behind it is what
        // matters, so that is judged in place of the Path.
        judgeProgram(position, block, start.form == StartForm::Plain ? path : std::string(unpadded(start.program)));
    }

    // A starter or cmd.exe START block's own findings; false when its
    // program cannot be told.
    bool judgeStart(std::size_t position, const Item &block, const std::string &path, const BlockStart &start)
    {
        if (start.form == StartForm::Plain)
            return true;
        const std::string index = std::to_string(position);
        const HostSystem *host = m_context.host;
        // Looking for the starter takes a host with drives and a full Path; if one of them is
        // lacking, the question is left open.
        if (start.form == StartForm::Starter && host && host->paths && isFullWindowsPath(path)) {
            std::error_code error;
            // exists also answers false when it fails, for instance in a folder that may not be
            // searched. Without the test of error, such a failure would be reported as a missing
            // starter.
            if (!fs::exists(host->paths->hostPathFor(path), error) && !error)
                add(RuleId::StarterMissing, position, &block, path, index);
        }
        // Asked even after a missing starter was reported: the two faults are independent, and the
        // user has to mend both.
        if (!start.problem.empty()) {
            add(RuleId::StarterCommandLine, position, &block, path, start.problem);
            return false;
        }
        // A note on a block that works as it is, so the method still returns true and the started
        // program is judged like any other.
        if (start.form == StartForm::CmdStart && start.convertible)
            add(RuleId::CmdStart, position, &block, start.program, index);
        return true;
    }

    // What the program a block starts is: missing, a folder, no program, a
    // library of the wrong bitness.
    void judgeProgram(std::size_t position, const Item &block, const std::string &path)
    {
        // Needs the text alone, so a script is reported even where no files can be looked for. The
        // result is kept, as it decides further down whether the header is read.
        const std::optional<std::string> notProgram = notProgramExtension(path);
        if (notProgram)
            add(RuleId::ScriptNotProgram, position, &block, path, *notProgram);
        const HostSystem *host = m_context.host;
        if (!host || !host->paths)
            return;

        std::string windowsPath = path;
        if (!isFullWindowsPath(path)) {
            // Without the simulator's folder a relative Path has no starting point; the note says
            // so instead of calling the file missing.
            if (!m_context.simulatorFolder) {
                add(RuleId::RelativePath, position, &block, path);
                return;
            }
            std::string folder = host->paths->windowsPathFor(*m_context.simulatorFolder);
            // A drive's root such as "C:\" ends in a backslash already, other folders do not.
            // "C:\Sim" and "Modules\x.dll" become "C:\Sim\Modules\x.dll", and the findings from
            // here on show this full form.
            if (!folder.ends_with('\\'))
                folder += '\\';
            windowsPath = folder + path;
        }
        const fs::path file = host->paths->hostPathFor(windowsPath);
        std::error_code error;
        const fs::file_status status = fs::status(file, error);
        // Must come before the test of error: status may set an error for a missing file as well,
        // and the other order would report that file as unreadable.
        if (status.type() == fs::file_type::not_found) {
            add(RuleId::ProgramMissing, position, &block, windowsPath);
            return;
        }
        if (error) {
            add(RuleId::ProgramUnreadable, position, &block, windowsPath, error.message());
            return;
        }
        if (fs::is_directory(status)) {
            add(RuleId::PathIsFolder, position, &block, windowsPath);
            return;
        }
        // The extension has been reported already, and the header of a script would only add a
        // second finding for the same mistake. A script that is missing or is a folder has still
        // been told above.
        if (notProgram)
            return;
        // A device or a pipe is no program, and reading one could wait forever.
        if (!fs::is_regular_file(status)) {
            add(RuleId::ProgramUnreadable, position, &block, windowsPath,
                m_context.german ? "keine Datei, sondern eine Pipe oder ein Gerät" : "no file but a pipe or a device");
            return;
        }
        std::string readError;
        const ProgramHeader header = readProgramHeader(file, readError);
        if (!readError.empty()) {
            add(RuleId::ProgramUnreadable, position, &block, windowsPath, readError);
            return;
        }
        const bool dllList = m_context.mode == Mode::Dll;
        switch (header.kind) {
        case ProgramHeader::Kind::Beyond:
            return;
        case ProgramHeader::Kind::NotWindows:
            add(RuleId::NotAWindowsProgram, position, &block, windowsPath);
            return;
        case ProgramHeader::Kind::Library:
            // In dll.xml a library is the right kind of file, and the one case that goes on to the
            // check of the architecture.
            if (!dllList) {
                add(RuleId::LibraryInExeList, position, &block, windowsPath);
                return;
            }
            break;
        case ProgramHeader::Kind::Program:
            // In exe.xml a program is what belongs there. Its bitness does not matter, because it
            // runs as a process of its own beside the simulator.
            if (dllList)
                add(RuleId::ProgramInDllList, position, &block, windowsPath);
            return;
        }
        // A library in dll.xml: the simulator loads it into itself.
        const SimulatorLocation *simulator = m_context.simulator;
        // With no known simulator, or one whose bitness is given as 0, there is nothing to compare
        // the library with.
        if (!simulator || simulator->bits == 0)
            return;
        // A Windows process loads only libraries built for its own machine. For a 32-bit
        // simulator, an x64 library differs from MachineI386 and is reported as made for 64-bit
        // Windows. Any value but 32 is taken as x64.
        const std::uint16_t loads = simulator->bits == 32 ? MachineI386 : MachineAmd64;
        if (header.machine != loads)
            add(RuleId::WrongArchitecture, position, &block, windowsPath, machineName(header.machine, m_context.german));
    }

    const EntryTree &m_tree;
    const DocumentValues &m_values;
    const JudgeContext &m_context;
    // A copy of the display name, empty when no simulator is known, so that add can use it without
    // asking.
    std::string m_simulator;
    std::vector<EntryFinding> m_findings;
};

} // namespace

const std::vector<EntryRule> &entryRules()
{
    return Table;
}

const EntryRule &entryRule(RuleId id)
{
    // No search and no check of the range: id must be one of the enumerators that have a row in
    // the table.
    return Table[static_cast<std::size_t>(id)];
}

std::vector<EntryFinding> judgeList(const EntryTree &tree, const DocumentValues &values, const JudgeContext &context)
{
    // The Judge lives for this one expression, so the references it holds to the arguments stay
    // valid throughout.
    return Judge(tree, values, context).run();
}

// Fills in what judgeList needs from what the caller has. The result keeps the pointers to host
// and simulator, so it must not outlive them.
JudgeContext judgeContextOf(const HostSystem *host, const std::filesystem::path &list, Mode mode, bool german,
                            const SimulatorLocation *simulator, std::vector<std::string> &errors)
{
    JudgeContext context;
    context.mode = mode;
    context.german = german;
    // A host that cannot find programs is left out of the context, which Judge reads as not being
    // able to look for files. The parameter itself is still used below, so the simulator may be
    // known even then.
    if (host && host->findsPrograms())
        context.host = host;
    context.simulator = simulator;
    if (host) {
        // A simulator named by the caller wins; the place of the list is consulted only when there
        // is none.
        if (!context.simulator)
            context.simulator = simulatorOfList(*host, list, errors);
        // The folder is what relative Paths are completed with. It depends on the simulator, so it
        // is asked for last and stays empty when none was found.
        if (context.simulator)
            context.simulatorFolder = simulatorFolderOf(*host, *context.simulator, errors);
    }
    return context;
}

} // namespace pellugo
