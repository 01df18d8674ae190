/*
 * Turns an add-on block's path and command line into the program it really starts, and builds such
 * blocks again from a program and its options. Reading goes through readBlockStart, which picks
 * the starter's own syntax, a cmd.exe START line or the plain pair by the file name in the path.
 * The readers share one cursor style: a position moves through the text word by word, and what is
 * left after the program becomes its arguments, unchanged. starterBlock writes the syntax that
 * readStarterCommandLine reads, so the option words, the quoting and the "--" in both have to
 * change together. Letter case is ignored in file names and cmd switches, but not in the starter's
 * options.
 */
#include "addons/StartOptions.h"

#include <algorithm>
#include <charconv>

namespace pellugo {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Folds only A to Z and ignores the locale, so names that differ in the case of a letter such as Ä
// count as different.
char lowerAZ(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The sizes are compared first because this form of std::equal takes the second range to be as
// long as the first and would read past a shorter b.
bool sameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAZ(x) == lowerAZ(y); });
}

bool endsWithLetters(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && sameLetters(text.substr(text.size() - end.size()), end);
}

void skipBlanks(std::string_view text, std::size_t &at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
}

// One argument from `at` on, as CommandLineToArgvW reads the arguments
// after a program's name: blanks part arguments outside quotes; 2n
// backslashes and a quote are n backslashes and a quote that opens or
// closes; 2n+1 backslashes and a quote are n backslashes and a quote; other
// backslashes are themselves; of a run of quotes every third is a quote
// (the count starting with the quote that opened, if one did), and two
// close. Leaves `at` on the blank after it. Empty when nothing is left.
std::optional<std::string> readArgument(std::string_view text, std::size_t &at)
{
    skipBlanks(text, at);
    // An argument written as "" returns an empty string, not nullopt, so a caller can tell it from
    // the end of the line.
    if (at >= text.size())
        return std::nullopt;
    std::string value;
    std::size_t backslashes = 0;
    int quotes = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (isBlank(c) && quotes == 0)
            break;
        if (c == '\\') {
            value += c;
            ++backslashes;
            ++at;
            continue;
        }
        if (c != '"') {
            value += c;
            backslashes = 0;
            ++at;
            continue;
        }
        // The backslashes are already in value, so the surplus is cut off again. In a\\"b the two
        // become one and the quote opens; in a\\\"b the three become one and the quote is an
        // ordinary character.
        if (backslashes % 2 == 0) {
            value.resize(value.size() - backslashes / 2);
            ++quotes;
        } else {
            value.resize(value.size() - backslashes / 2 - 1);
            value += '"';
        }
        backslashes = 0;
        ++at;
        // quotes is 0 outside and 1 inside a quoted part. Three quotes in a row from outside count
        // 1, 2, 3: they add one literal quote and end outside. A run that stops at 2 has opened
        // and closed, which the check after the loop turns back into 0.
        for (; at < text.size() && text[at] == '"'; ++at) {
            if (++quotes == 3) {
                value += '"';
                quotes = 0;
            }
        }
        if (quotes == 2)
            quotes = 0;
    }
    return value;
}

// A path without the blanks and straight quotes around it.
std::string_view trimmedPath(std::string_view path)
{
    while (!path.empty() && (isBlank(path.front()) || path.front() == '"'))
        path.remove_prefix(1);
    while (!path.empty() && (isBlank(path.back()) || path.back() == '"'))
        path.remove_suffix(1);
    return path;
}

// Full means a UNC path or a drive letter with its root: "C:\app.exe" passes, while "C:app.exe"
// and "\app.exe" still depend on a current drive or folder and do not.
bool isFullPath(std::string_view path)
{
    return path.starts_with("\\\\")
        || (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')
            && lowerAZ(path[0]) >= 'a' && lowerAZ(path[0]) <= 'z');
}

std::string_view withoutTrailingSlashes(std::string_view path)
{
    // Stopping at three characters keeps "C:\" whole; "C:" alone would mean the drive's current
    // folder.
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/'))
        path.remove_suffix(1);
    return path;
}

// One word of a cmd.exe line: up to a blank outside quotes, the quotes
// dropped. Leaves `at` on the blank after it; `quoted` says whether it
// began with a quote.
std::optional<std::string> readCmdWord(std::string_view text, std::size_t &at, bool *quoted = nullptr)
{
    skipBlanks(text, at);
    if (at >= text.size())
        return std::nullopt;
    if (quoted)
        *quoted = text[at] == '"';
    // Quotes may open and close inside a word, so "C:\My Apps"\tool.exe is one word. A backslash
    // does not escape a quote here, unlike in readArgument, and an unclosed quote runs to the end
    // of the text.
    std::string word;
    bool inQuotes = false;
    for (; at < text.size() && (inQuotes || !isBlank(text[at])); ++at) {
        if (text[at] == '"')
            inQuotes = !inQuotes;
        else
            word += text[at];
    }
    return word;
}

// cmd.exe's CommandLine: "/C START ["title"] [/D folder] [/MIN] program args".
BlockStart readCmdStart(std::string_view path, std::string_view commandLine)
{
    // Returned whenever the line is not a START command in the expected form: the block then
    // counts as starting cmd.exe itself, with its command line untouched.
    BlockStart plain;
    plain.program = std::string(path);
    plain.arguments = std::string(commandLine);

    std::size_t at = 0;
    // cmd's own switches (/Q, /D, /S ...) may come before /C.
    for (;;) {
        std::size_t next = at;
        const std::optional<std::string> word = readCmdWord(commandLine, next);
        // Only two-character switches are stepped over, so a line with anything else before /C
        // falls back to the plain reading.
        if (!word || word->size() != 2 || (*word)[0] != '/')
            return plain;
        at = next;
        if (sameLetters(*word, "/c"))
            break;
        if (sameLetters(*word, "/k"))
            return plain;
    }
    skipBlanks(commandLine, at);
    std::string_view rest = commandLine.substr(at);
    // cmd /C "START ... " with the whole command in quotes.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
        // The outer quotes are dropped only if START follows directly. A line such as "C:\a b.exe"
        // "x" also begins and ends with a quote, but those two do not belong together. The length
        // check comes before inner[5] is read.
        std::string_view inner = rest.substr(1, rest.size() - 2);
        std::size_t skip = 0;
        skipBlanks(inner, skip);
        inner.remove_prefix(skip);
        if (inner.size() > 6 && sameLetters(inner.substr(0, 5), "start") && isBlank(inner[5]))
            rest = inner;
    }
    // The position starts again because it now counts within rest, no longer within commandLine.
    at = 0;
    const std::optional<std::string> start = readCmdWord(rest, at);
    if (!start || !sameLetters(*start, "start"))
        return plain;

    BlockStart result;
    result.form = StartForm::CmdStart;
    bool otherSwitch = false;
    for (bool first = true;; first = false) {
        // Each word is read ahead with next, and at moves on only once the word proves to be a
        // title or a switch. The program's word is therefore still unread when the loop ends.
        std::size_t next = at;
        bool quoted = false;
        const std::optional<std::string> word = readCmdWord(rest, next, &quoted);
        // START "C:\app.exe" ends here: its only word is taken as the title, and no program
        // follows.
        if (!word) {
            result.problem = "START names no program";
            return result;
        }
        // START takes a quoted first word as the window's title.
        if (quoted && first) {
            at = next;
            continue;
        }
        if (quoted || word->empty() || (*word)[0] != '/')
            break;
        at = next;
        // The folder may be joined to the switch, as in /DC:\Apps; the quotes in /D"C:\My Apps"
        // are already gone, so the rest of the word is the folder.
        if (word->size() >= 2 && lowerAZ((*word)[1]) == 'd' && word->size() > 2) {
            result.folder = word->substr(2);
        } else if (sameLetters(*word, "/d")) {
            const std::optional<std::string> folder = readCmdWord(rest, at);
            if (!folder) {
                result.problem = "START's /D names no folder";
                return result;
            }
            result.folder = *folder;
        } else if (sameLetters(*word, "/min")) {
            result.options.minimized = true;
        } else {
            // Other switches are stepped over so that the program is still found, but they rule
            // out the conversion below, since no start option stands for them.
            otherSwitch = true;
        }
    }
    // This reads again the word at which the loop stopped, so program has a value, though it may
    // be an empty string if the word was "".
    const std::optional<std::string> program = readCmdWord(rest, at);
    skipBlanks(rest, at);
    result.arguments = std::string(rest.substr(at));
    result.program = *program;
    // A program without a full path is joined to the /D folder: /D C:\Apps tool.exe gives
    // C:\Apps\tool.exe. The check for a final backslash matters for "C:\", which keeps its own.
    if (!result.folder.empty() && !isFullPath(result.program)) {
        std::string folder(withoutTrailingSlashes(result.folder));
        if (!folder.ends_with('\\'))
            folder += '\\';
        result.program = folder + result.program;
    }
    // Without /D, START leaves the program in cmd's current folder; simFolder records that and is
    // written as --sim-folder.
    if (result.folder.empty())
        result.options.simFolder = true;
    const bool ownFolder = result.folder.empty()
        || sameLetters(withoutTrailingSlashes(result.folder), withoutTrailingSlashes(windowsFolderOf(result.program)));
    result.convertible = !otherSwitch && ownFolder && !result.program.empty();
    return result;
}

} // namespace

// True exactly when startOptionsText would write something, so a new option has to be added in
// both. A wait of 0 seconds counts as no option.
bool StartOptions::any() const
{
    return waitSeconds > 0 || !after.empty() || simFolder || closeWithSimulator || minimized || once;
}

// The result is a view into path, which must outlive it; a path that ends in a slash gives an
// empty name.
std::string_view windowsFileName(std::string_view path)
{
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view windowsFolderOf(std::string_view path)
{
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string_view::npos)
        return {};
    // "C:\app.exe": the drive's root keeps its backslash.
    if (slash == 2 && path[1] == ':')
        return path.substr(0, 3);
    return path.substr(0, slash);
}

// One ".exe" may be missing on either side: "tool" matches "TOOL.EXE" in both orders.
bool sameProgramName(std::string_view a, std::string_view b)
{
    if (sameLetters(a, b))
        return true;
    if (endsWithLetters(a, ".exe") && sameLetters(a.substr(0, a.size() - 4), b))
        return true;
    return endsWithLetters(b, ".exe") && sameLetters(b.substr(0, b.size() - 4), a);
}

// Only the file name decides, whatever the folder, and blanks or quotes around the path do not
// hide it.
bool isStarterPath(std::string_view path)
{
    return sameLetters(windowsFileName(trimmedPath(path)), StarterFileName);
}

bool isCmdPath(std::string_view path)
{
    const std::string_view trimmed = trimmedPath(path);
    return sameProgramName(windowsFileName(trimmed), "cmd.exe") || sameLetters(trimmed, "%comspec%");
}

std::vector<std::string> splitWindowsArguments(std::string_view commandLine)
{
    std::vector<std::string> arguments;
    std::size_t at = 0;
    while (std::optional<std::string> argument = readArgument(commandLine, at))
        arguments.push_back(std::move(*argument));
    return arguments;
}

// Writes an argument so that readArgument gets the same text back. An empty one is quoted even
// without `always`, or it would vanish from the line.
std::string quoteWindowsArgument(std::string_view argument, bool always)
{
    if (!always && !argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos)
        return std::string(argument);
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // Before the closing quote too.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

// A line that already begins with "--" has no program name to drop. An unquoted name ends at its
// first blank, so C:\My Apps\x.exe leaves "Apps\x.exe" behind, the case starterArguments deals
// with.
std::string_view withoutProgramName(std::string_view commandLine)
{
    std::size_t at = 0;
    skipBlanks(commandLine, at);
    if (commandLine.substr(at).starts_with("--"))
        return commandLine.substr(at);
    if (at < commandLine.size() && commandLine[at] == '"') {
        const std::size_t close = commandLine.find('"', at + 1);
        at = close == std::string_view::npos ? commandLine.size() : close + 1;
    } else {
        while (at < commandLine.size() && !isBlank(commandLine[at]))
            ++at;
    }
    skipBlanks(commandLine, at);
    return commandLine.substr(at);
}

std::string_view starterArguments(std::string_view commandLine)
{
    const std::string_view rest = withoutProgramName(commandLine);
    if (rest.starts_with("--"))
        return rest;
    // Looks for the starter's name itself, for a path with blanks but no quotes. A match counts
    // only if "--" follows, after an optional quote and blanks, so the same name in a folder or
    // elsewhere is passed over.
    for (std::size_t at = 0; at + StarterFileName.size() <= commandLine.size(); ++at) {
        if (!sameLetters(commandLine.substr(at, StarterFileName.size()), StarterFileName))
            continue;
        std::size_t after = at + StarterFileName.size();
        if (after < commandLine.size() && commandLine[after] == '"')
            ++after;
        skipBlanks(commandLine, after);
        if (commandLine.substr(after).starts_with("--"))
            return commandLine.substr(after);
    }
    return rest;
}

// Expects the line without the starter's own name. Options may come in any order up to "--", and a
// repeated one overrides the earlier value. On failure `problem` is set, and the options read so
// far stay in the result.
BlockStart readStarterCommandLine(std::string_view commandLine)
{
    BlockStart result;
    result.form = StartForm::Starter;
    std::size_t at = 0;
    for (;;) {
        const std::optional<std::string> word = readArgument(commandLine, at);
        if (!word) {
            result.problem = "no \"--\" before the program";
            return result;
        }
        if (*word == "--")
            break;
        StartOptions &options = result.options;
        if (*word == "--wait") {
            const std::optional<std::string> seconds = readArgument(commandLine, at);
            int value = -1;
            if (seconds && !seconds->empty()) {
                const char *end = seconds->data() + seconds->size();
                const auto [stop, error] = std::from_chars(seconds->data(), end, value);
                // The whole word must be a number: "5s" leaves text over and an overflowing number
                // sets error, so both end up as -1 and are refused below, like a missing value.
                if (error != std::errc() || stop != end)
                    value = -1;
            }
            if (value < 0 || value > MaxWaitSeconds) {
                result.problem = "--wait takes the seconds to wait, from 0 to " + std::to_string(MaxWaitSeconds);
                return result;
            }
            options.waitSeconds = value;
        } else if (*word == "--after") {
            const std::optional<std::string> name = readArgument(commandLine, at);
            // A name beginning with "--" is refused, so that --after --once does not take the next
            // option for a program.
            if (!name || name->empty() || name->starts_with("--")) {
                result.problem = "--after takes a program's name";
                return result;
            }
            options.after = *name;
        } else if (*word == "--sim-folder") {
            options.simFolder = true;
        } else if (*word == "--close-with-simulator") {
            options.closeWithSimulator = true;
        } else if (*word == "--minimized") {
            options.minimized = true;
        } else if (*word == "--once") {
            options.once = true;
        } else {
            result.problem = "unknown start option " + *word;
            return result;
        }
    }
    const std::optional<std::string> program = readArgument(commandLine, at);
    if (!program || program->empty()) {
        result.problem = "no program after \"--\"";
        return result;
    }
    result.program = *program;
    // The rest is copied as written, not split and quoted anew, so the program gets its arguments
    // with their own quotes and backslashes.
    skipBlanks(commandLine, at);
    result.arguments = std::string(commandLine.substr(at));
    return result;
}

BlockStart readBlockStart(std::string_view path, std::string_view commandLine)
{
    if (isStarterPath(path))
        return readStarterCommandLine(commandLine);
    if (isCmdPath(path))
        return readCmdStart(path, commandLine);
    BlockStart plain;
    plain.program = std::string(path);
    plain.arguments = std::string(commandLine);
    return plain;
}

std::string startOptionsText(const StartOptions &options)
{
    std::string text;
    const auto add = [&](std::string_view word) {
        if (!text.empty())
            text += ' ';
        text += word;
    };
    if (options.waitSeconds > 0)
        add("--wait " + std::to_string(options.waitSeconds));
    if (!options.after.empty())
        add("--after " + quoteWindowsArgument(options.after));
    if (options.simFolder)
        add("--sim-folder");
    if (options.closeWithSimulator)
        add("--close-with-simulator");
    if (options.minimized)
        add("--minimized");
    if (options.once)
        add("--once");
    return text;
}

// With a wait of 5 and the argument -x, the line reads --wait 5 -- "C:\Apps\tool.exe" -x. The "--"
// is written even without options, because readStarterCommandLine reports a problem if it is
// absent. The arguments go in unquoted and must already be a valid command-line tail.
BlockCommand starterBlock(std::string_view starter, const StartOptions &options, std::string_view program,
                          std::string_view arguments)
{
    BlockCommand block;
    block.path = std::string(starter);
    block.commandLine = startOptionsText(options);
    if (!block.commandLine.empty())
        block.commandLine += ' ';
    block.commandLine += "-- " + quoteWindowsArgument(program, true);
    if (!arguments.empty()) {
        block.commandLine += ' ';
        block.commandLine += arguments;
    }
    return block;
}

BlockCommand plainBlock(std::string_view program, std::string_view arguments)
{
    return {std::string(program), std::string(arguments)};
}

} // namespace pellugo
