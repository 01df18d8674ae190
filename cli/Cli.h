#pragma once
// pellugo-cli: the editor's document core for scripts and installers.

#include <string>
#include <vector>

#include "cli/Output.h"
#include "host/Environment.h"

namespace pellugo {

// Whether the process ends with the command: then what the command read may
// go with the process, which gives its memory back at once, instead of
// being freed piece by piece first (a tenth of a large list's rewrite).
enum class ProcessEnd { Later, WithCommand };

// Runs one command line (without the program's name) and returns the exit
// status: 0 on success, 1 on a failure, 2 for a file that cannot be loaded
// and for a wrong command line.
// `env` is where `where` looks for the launch files. Standard input is
// empty.
int runCli(const std::vector<std::string> &args, Output &out, Output &err, const Environment &env);

// runCli with `in` as the standard input that `add --block -` reads.
int runCli(const std::vector<std::string> &args, Input &in, Output &out, Output &err,
           const Environment &env, ProcessEnd end = ProcessEnd::Later);

} // namespace pellugo
