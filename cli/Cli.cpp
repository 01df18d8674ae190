#include "cli/Cli.h"

#include <exception>
#include <variant>

#include "cli/CommandLine.h"
#include "cli/VerbTable.h"
#include "document/Load.h"
#include "startup/Version.h"

namespace pellugo {

int runCli(const std::vector<std::string> &args, Output &out, Output &err,
           const Environment &env)
{
    TextInput nothing;
    return runCli(args, nothing, out, err, env);
}

int runCli(const std::vector<std::string> &args, Input &in, Output &out, Output &err,
           const Environment &env, ProcessEnd end)
{
    const auto parsed = parseCommandLine(args);
    if (const auto *wrong = std::get_if<WrongCommandLine>(&parsed)) {
        // One line of what is wrong and one of where to read more, so that
        // the message stays in sight in an installer's log.
        err << "pellugo-cli: " << wrong->why << '\n' << helpPointer(wrong->command) << '\n';
        return 2;
    }
    const CommandLine &line = std::get<CommandLine>(parsed);
    if (line.version) {
        out << versionLine("pellugo-cli");
        return 0;
    }
    const Verb *verb = verbNamed(line.command);
    if (line.help) {
        out << (verb ? verbHelp(*verb) : helpPage());
        return 0;
    }
    try {
        // No other command gets past the parser.
        return verb->run({line, in, out, err, env, end});
    } catch (const LoadError &error) {
        err << "pellugo-cli: " << error.what() << '\n';
        return 2;
    } catch (const std::exception &error) {
        err << "pellugo-cli: " << error.what() << '\n';
        return 1;
    }
}

} // namespace pellugo
