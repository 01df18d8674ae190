#include "document/Vocabulary.h"

#include <algorithm>
#include <vector>

#include "document/Text.h"

namespace pellugo {

bool isTrue(std::string_view value)
{
    return sameName(value, "true");
}

std::string_view boolWord(bool on)
{
    return on ? TrueWord : FalseWord;
}

bool isBooleanName(std::string_view name)
{
    return sameName(name, "disabled") || sameName(name, "manualload") || sameName(name, "newconsole")
        || sameName(name, "launch.manualload");
}

bool isAddonBlock(const Item &item)
{
    return isAddonBlockName(item.name());
}

bool isAddonBlockName(std::string_view name)
{
    return sameName(name, "launch.addon");
}

const std::vector<AddonElement> &addonElements()
{
    // A new add-on starts disabled until it has a program. Only libraries
    // name the functions the simulator calls to start and stop them.
    static const std::vector<AddonElement> elements{
        {"Disabled", true, true, true, TrueWord},
        {"ManualLoad", true, true, true, FalseWord},
        {"Name", true, true, true, "AddOn"},
        {"Path", true, true, true, ""},
        {"CommandLine", true, false, true, ""},
        {"NewConsole", true, false, true, TrueWord},
        {"DLLStartName", false, true, false, ""},
        {"DLLStopName", false, true, false, ""},
    };
    return elements;
}

const AddonElement &addonElement(AddonField field)
{
    return addonElements().at(static_cast<std::size_t>(field));
}

const AddonElement *addonElement(std::string_view name)
{
    for (const AddonElement &element : addonElements()) {
        if (sameName(name, lowerAZ(element.name)))
            return &element;
    }
    return nullptr;
}

std::string_view launchFileNameOf(Mode mode)
{
    return mode == Mode::Dll ? "dll.xml" : "exe.xml";
}

bool isDllListName(std::string_view fileName)
{
    return sameName(fileName, launchFileNameOf(Mode::Dll));
}

bool belongsTo(const AddonElement &element, Mode mode)
{
    return mode == Mode::Exe ? element.inExe : element.inDll;
}

bool isAddonChildName(std::string_view name)
{
    return addonElement(name) != nullptr;
}

bool isHeaderName(std::string_view name)
{
    return sameName(name, "descr") || sameName(name, "filename") || sameName(name, "disabled")
        || sameName(name, "launch.manualload");
}

ValueControls valueControlsFor(const Item &item)
{
    ValueControls controls;
    controls.editBox = !item.hasChildren();
    if (isBooleanName(item.name())) {
        controls.checkBox = true;
        controls.editBox = false;
    }
    controls.browseButton = sameName(item.name(), "path");
    if (isAddonBlock(item)) {
        controls.deleteButton = true;
        for (const auto &child : item.children()) {
            if (sameName(child->name(), "name"))
                controls.nameItem = child.get();
        }
    }
    return controls;
}

void addHeaderBlock(EntryTree &tree, std::string_view launchFileName)
{
    tree.appendRoot("Descr", "Launch");
    tree.appendRoot("Filename", std::string(launchFileName));
    tree.appendRoot("Disabled", std::string(FalseWord));
    tree.appendRoot("Launch.ManualLoad", std::string(FalseWord));
}

Item &addAddonBlock(EntryTree &tree, Mode mode)
{
    Item &block = tree.appendRoot("Launch.Addon", "");
    for (const AddonElement &element : addonElements()) {
        if (element.inNewBlock && belongsTo(element, mode))
            tree.appendChild(block, std::string(element.name), std::string(element.newValue));
    }
    return block;
}

std::string pathKey(std::string_view path)
{
    std::string text = lowerAZ(path);
    std::replace(text.begin(), text.end(), '/', '\\');
    // What Windows keeps as it is: a server share's "\\", a drive and its
    // root, the root alone.
    std::string key;
    std::size_t at = 0;
    if (text.starts_with("\\\\")) {
        key = "\\\\";
        at = 2;
    } else if (text.size() >= 2 && text[1] == ':') {
        key = text.substr(0, 2);
        at = 2;
    }
    const bool rooted = key == "\\\\" || (at < text.size() && text[at] == '\\');
    if (rooted && key != "\\\\")
        key += '\\';
    // The folders, as Windows resolves them: doubled separators are one,
    // "." is the folder itself, ".." the one above (never above the root).
    std::vector<std::string_view> parts;
    const std::string_view rest = std::string_view(text).substr(at);
    for (std::size_t from = 0; from <= rest.size();) {
        const std::size_t end = std::min(rest.find('\\', from), rest.size());
        const std::string_view part = rest.substr(from, end - from);
        from = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (part != ".." || !rooted)
            parts.push_back(part);
    }
    for (std::size_t i = 0; i < parts.size(); ++i)
        key += (i == 0 ? "" : "\\") + std::string(parts[i]);
    return key;
}

bool isFullWindowsPath(std::string_view path)
{
    if (path.starts_with('\\') || path.starts_with('/'))
        return true;
    return path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':'
        && (path[2] == '\\' || path[2] == '/');
}

std::string fileNamePart(std::string_view windowsPath)
{
    const std::size_t cut = windowsPath.find_last_of("\\:");
    return std::string(cut == std::string_view::npos ? windowsPath : windowsPath.substr(cut + 1));
}

std::string withoutExtension(std::string_view fileName)
{
    return std::string(fileName.substr(0, fileName.rfind('.')));
}

bool isAddonFileName(Mode mode, std::string_view fileName)
{
    return lowerAZ(fileName).ends_with(mode == Mode::Dll ? ".dll" : ".exe");
}

std::string applyChosenFile(EntryTree &tree, const Item &path, std::string_view windowsPath)
{
    std::string chosen = fileNamePart(windowsPath);
    if (const Item *block = path.parent()) {
        for (const auto &sibling : block->children()) {
            if (sameName(sibling->name(), "name"))
                tree.setValue(*sibling, withoutExtension(chosen));
            if (sameName(sibling->name(), "disabled"))
                tree.setValue(*sibling, std::string(FalseWord));
        }
    }
    return chosen;
}

} // namespace pellugo
