#include "document/Blocks.h"

#include <string>

#include "document/Text.h"

namespace pellugo {

void AddHeaderBlock(EntryTree &tree, std::string_view launchFileName)
{
    tree.appendRoot("Descr", "Launch");
    tree.appendRoot("Filename", std::string(launchFileName));
    tree.appendRoot("Disabled", std::string(FalseWord));
    tree.appendRoot("Launch.ManualLoad", std::string(FalseWord));
}

Item &AddAddonBlock(EntryTree &tree, Mode mode)
{
    Item &block = tree.appendRoot("Launch.Addon", "");
    // A new add-on starts disabled until it has a program.
    tree.appendChild(block, "Disabled", std::string(TrueWord));
    tree.appendChild(block, "ManualLoad", std::string(FalseWord));
    tree.appendChild(block, "Name", "AddOn");
    tree.appendChild(block, "Path", "");
    if (mode == Mode::Exe) {
        tree.appendChild(block, "CommandLine", "");
        tree.appendChild(block, "NewConsole", std::string(TrueWord));
    }
    return block;
}

} // namespace pellugo
