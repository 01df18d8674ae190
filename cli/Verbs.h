#pragma once
// The verbs that work on a FILE given by name: `dump`, `rewrite`, `check`
// and `repair`, each in its own file.

#include <string>

#include "cli/Cli.h"
#include "cli/Output.h"
#include "host/Environment.h"
#include "host/Simulators.h"

namespace pellugo {

// `dump FILE`: prints the header line, then one line per item: index, depth,
// name and value, separated by tabs and escaped. Writes nothing. Throws
// LoadError for a list that cannot be read. Returns 0.
int runDump(const std::string &file, Output &out);

// `rewrite FILE [OUT]`: loads FILE as the editor does at start and saves it
// in the editor's layout to `target`; "-" is `out`. When `target` is FILE
// itself the list is written as the editor saves it: backup, writers' lock,
// change check. Returns 0 when written, 1 when writing failed, 2 for a list
// that cannot be read.
int runRewrite(const std::string &file, const std::string &target, Output &out, Output &err,
               ProcessEnd end = ProcessEnd::Later);

// How `check` reads a list.
struct CheckOptions {
    bool json = false;
    bool dllMode = false;                           // -d; a FILE called dll.xml is one as well
    const SimulatorLocation *simulator = nullptr;  // --sim; null: the known location whose folder holds FILE, if any
};

// Prints one finding per line, "FILE:LINE:COLUMN: error|warning|note: text",
// FILE as given. Errors: what stops a strict load. Warnings: on/off values
// other than True and False, a root other than SimBase.Document, and every
// entry rule's finding at its add-on block (addons/EntryRules.h): programs
// looked for through the Wine prefix `env` names (a note says when they
// cannot be), each judged against the list's mode and its simulator. Notes:
// what was not looked at. Writes nothing. With `json`, one JSON object
// instead: the file and its findings, each with line and column (null
// without a place), kind, text, and the entry rule's key, the block's
// position and its Name (each null for the reader's own findings). Returns
// 0 without errors or warnings, 1 with warnings only, 2 with errors.
int runCheck(const std::string &file, const Environment &env, Output &out, Output &err,
             const CheckOptions &options = {});

// Repairs a list that does not load: prints each repair as
// "FILE:LINE:COLUMN: repaired: text" and writes the recovered list to
// `target`; when `target` is FILE itself, the original is first kept byte for
// byte beside it. A list that loads is left alone. `target` "-" is `out`:
// the list's bytes go there and the messages to `err`. Returns 0 when nothing
// needed repair or the repaired list was written, 1 when writing failed, 2
// when nothing could be recovered.
int runRepair(const std::string &file, const std::string &target, Output &out, Output &err);

} // namespace pellugo
