// `pellugo-cli add --block FILE`: the add-on blocks of a text copied from an
// add-on's instructions, merged into a launch list as add merges one.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "cli/Edit.h"
#include "cli/ListFile.h"
#include "document/Load.h"
#include "document/PastedBlocks.h"
#include "document/Utf8.h"
#include "startup/LaunchListPolicy.h"
#include "startup/Texts.h"

namespace pellugo {

namespace {

namespace fs = std::filesystem;

// A file of add-on blocks as input.
class FileInput final : public Input {
public:
    explicit FileInput(std::ifstream &in) : m_in(in) {}

    std::size_t read(char *buffer, std::size_t capacity) override
    {
        m_in.read(buffer, static_cast<std::streamsize>(capacity));
        return static_cast<std::size_t>(m_in.gcount());
    }
    [[nodiscard]] bool failed() const override { return m_in.bad(); }

private:
    std::ifstream &m_in;
};

// The bytes of the block text into `bytes`: standard input for "-", else
// the file. False after saying why it cannot be read.
bool readBlockText(const EditRequest &request, const std::string &source, std::string &bytes, Output &err)
{
    // Read in pieces up to the most a list holds: standard input, a pipe or
    // a device may never end.
    const auto readBounded = [&](Input &in) {
        std::vector<char> piece(256 * 1024);
        for (;;) {
            const std::size_t length = in.read(piece.data(), piece.size());
            bytes.append(piece.data(), length);
            if (bytes.size() > MaxListBytes) {
                err << "pellugo-cli: " << source << ": " << tooLargeReason()
                    << "; no text of add-on blocks is that long\n";
                return false;
            }
            if (length < piece.size())
                return !in.failed();
        }
    };
    if (*request.block == "-") {
        if (!request.standardInput)
            return false;
        return readBounded(*request.standardInput);
    }
    const fs::path file = pathFromUtf8(*request.block);
    std::error_code error;
    if (!fs::exists(file, error)) {
        err << "pellugo-cli: " << source << ": there is no such file\n";
        return false;
    }
    if (fs::is_directory(file, error)) {
        err << "pellugo-cli: " << source << ": is a folder, not a text with add-on blocks\n";
        return false;
    }
    if (const std::uintmax_t size = fs::file_size(file, error); !error && size > MaxListBytes) {
        err << "pellugo-cli: " << source << ": " << tooLargeReason(size) << "; no text of add-on blocks is that long\n";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    FileInput input(in);
    if (!in || !readBounded(input)) {
        if (bytes.size() <= MaxListBytes)
            err << "pellugo-cli: " << source << ": cannot be read\n";
        return false;
    }
    return true;
}

std::string describe(const MergedBlock &block)
{
    return "add-on block " + std::to_string(block.position) + " \"" + block.name + "\"";
}

} // namespace

int runAddBlocks(const StartupState &state, const EditRequest &request, Output &out, Output &err)
{
    const std::string source = *request.block == "-" ? std::string("standard input") : *request.block;
    std::string bytes;
    if (!readBlockText(request, source, bytes, err))
        return 2;
    // Read once: the blocks are merged afresh into each version of the list read.
    PastedBlocks found;
    findPastedBlocks(pastedText(bytes), state.mode, found);
    const Texts english;
    for (const PasteWarning &warning : found.warnings) {
        err << "pellugo-cli: " << source << ':' << warning.line
            << ": warning: " << pasteWarningText(english, warning, state.mode) << '\n';
    }
    if (found.blocks.empty()) {
        err << "pellugo-cli: " << source
            << ": holds no add-on block (<Launch.Addon> ... </Launch.Addon>); nothing was added\n";
        return 2;
    }

    const ListChange change = [&](ListSession &list, std::vector<std::string> &done) {
        for (const MergedBlock &block : mergePastedBlocks(list.tree(), found)) {
            switch (block.outcome) {
            case MergeOutcome::Added: done.push_back("added " + describe(block)); break;
            case MergeOutcome::Updated:
                done.push_back(describe(block) + " has the same Path; updated it in place");
                break;
            case MergeOutcome::Unchanged:
                done.push_back(describe(block) + " has the same Path and values already; unchanged");
                break;
            }
        }
        return 0;
    };

    return writeBlockChange(state, request, true, change, out, err);
}

} // namespace pellugo
