// `pellugo-cli dump`: the list as the editor reads it, one line per item.

#include "cli/Verbs.h"

#include "cli/ListFile.h"
#include "document/EntryTree.h"
#include "document/Load.h"
#include "host/Paths.h"

namespace pellugo {

int runDump(const std::string &file, Output &out)
{
    EntryTree tree;
    DocumentValues values;
    const std::string header = LoadTree(tree, values, pathFromUtf8(file));
    out << escaped(header) << '\n';
    std::size_t index = 0;
    const auto &entries = tree.values();
    tree.walk([&](const Item &item, std::size_t depth) {
        out << index << '\t' << depth << '\t' << escaped(item.name()) << '\t'
            << escaped(entries.at(index)) << '\n';
        ++index;
    });
    return 0;
}

} // namespace pellugo
