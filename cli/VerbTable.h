#pragma once
// pellugo-cli's verbs, one row each: its name, a one-line summary, its usage
// lines, its full text and the function that runs it. Dispatch, `--help`,
// `VERB --help` and the man page are all made from these rows, so none of
// them can name a verb the others do not know.

#include <string>
#include <string_view>
#include <vector>

#include "cli/Cli.h"
#include "cli/CommandLine.h"
#include "cli/Output.h"
#include "host/Environment.h"

namespace pellugo {

// What a verb works with: its parsed command line and the program's standard
// input, output and error.
struct Invocation {
    const CommandLine &line;
    Input &in;
    Output &out;
    Output &err;
    const Environment &env;
    ProcessEnd end = ProcessEnd::Later;
};

// Which list a verb works on, which decides the words it takes.
enum class VerbKind {
    File,    // a FILE given by name (or --sim's list), and sometimes an OUT
    Where,   // none: it says where the lists are
    Block,   // the list the editor would open, --file FILE or --sim ID's: its add-on blocks
    Backup,  // that list's kept copies
    Help,    // the help itself
};

struct Verb {
    std::string_view name;
    VerbKind kind;
    std::string_view summary;             // one line, for the help page
    std::vector<std::string_view> usage;  // what follows "pellugo-cli " in the usage lines
    // The full text: paragraphs, each a line of its own; a paragraph that
    // starts with two blanks is kept as it is, the others are wrapped. Made
    // when the help asks for it, not by every command's look at the table.
    std::string (*text)();
    int (*run)(const Invocation &invocation);
};

// Every verb, in the order the help page lists them.
[[nodiscard]] const std::vector<Verb> &verbs();

// The row of `name`; null when there is no such verb.
[[nodiscard]] const Verb *verbNamed(std::string_view name);

// `pellugo-cli --help`: one page, a line per verb, the common options and
// where to read more.
[[nodiscard]] std::string helpPage();

// `pellugo-cli VERB --help`: the verb's usage, its text, the options it
// takes and its exit status.
[[nodiscard]] std::string verbHelp(const Verb &verb);

// The manual page, in roff: every verb's full text and every option.
[[nodiscard]] std::string manPage(std::string_view version);

// The one line after a wrong command line's message: where to read more.
[[nodiscard]] std::string helpPointer(std::string_view command);

} // namespace pellugo
