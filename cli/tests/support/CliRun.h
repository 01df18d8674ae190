#pragma once
// Running pellugo-cli in a test as main runs it, with what it printed.

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Cli.h"
#include "cli/Output.h"
#include "document/tests/support/TempFolder.h"
#include "host/Environment.h"

namespace pellugo::test {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the command line `args` (without the program's name) in `env`.
inline CliRun runCliWith(const Environment &env, const std::vector<std::string> &args)
{
    TextOutput out, err;
    const int status = runCli(args, out, err, env);
    return {status, out.text(), err.text()};
}

// Runs in `folder` with `input` on standard input, in English, with a home
// folder that holds no Wine prefix: the lists a test names with --file are
// the only ones there are.
inline CliRun runIn(const TempFolder &folder, const std::vector<std::string> &args, const std::string &input = {})
{
    FixedEnvironment env;
    env.home = folder / "home";
    env.current = folder.path();
    env.program = folder / "pellugo";
    env.variables["LANG"] = "en_US.UTF-8";
    TextInput in(input);
    TextOutput out, err;
    const int status = runCli(args, in, out, err, env);
    return {status, out.text(), err.text()};
}

// `text` with every `from` replaced by `to`, for the placeholders of tables.
inline std::string replaced(std::string text, std::string_view from, const std::string &to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The lines of `text`, without their line ends.
inline std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace pellugo::test
