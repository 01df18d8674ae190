#include "document/Load.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "document/AtomicFile.h"
#include "document/Blocks.h"
#include "document/Xml.h"

namespace pellugo {

namespace {

namespace fs = std::filesystem;

std::string ReadWholeFile(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw LoadError("Cannot open \"" + file.string() + "\": " + std::generic_category().message(errno));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw LoadError("Cannot read \"" + file.string() + "\"");
    return bytes;
}

// Whitespace-only text between elements is layout, not content.
bool IsBlank(const xmlChar *text)
{
    for (const xmlChar *c = text; c && *c; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r')
            return false;
    }
    return true;
}

bool IsLayoutText(const xmlNode *node)
{
    return node->type == XML_TEXT_NODE && IsBlank(node->content);
}

bool IsTakenOver(const xmlNode *node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE:
        return true;
    case XML_TEXT_NODE:
        return !IsLayoutText(node);
    default:
        return false;
    }
}

// An element whose only content is one piece of text.
const xmlNode *SingleTextChild(const xmlNode *element)
{
    const xmlNode *found = nullptr;
    for (const xmlNode *child = element->children; child; child = child->next) {
        if (!IsTakenOver(child))
            continue;
        if (found || child->type != XML_TEXT_NODE)
            return nullptr;
        found = child;
    }
    return found;
}

std::string NodeName(const xmlNode *node)
{
    switch (node->type) {
    case XML_TEXT_NODE:
        return "#text";
    case XML_CDATA_SECTION_NODE:
        return "#cdata-section";
    case XML_COMMENT_NODE:
        return "#comment";
    case XML_ELEMENT_NODE:
        if (node->ns && node->ns->prefix)
            return std::string(xml::View(node->ns->prefix)) + ":" + std::string(xml::View(node->name));
        return std::string(xml::View(node->name));
    default:
        return std::string(xml::View(node->name));
    }
}

NodeKind KindOf(const xmlNode *node)
{
    switch (node->type) {
    case XML_TEXT_NODE:
        return NodeKind::Text;
    case XML_CDATA_SECTION_NODE:
        return NodeKind::CData;
    case XML_COMMENT_NODE:
        return NodeKind::Comment;
    case XML_PI_NODE:
        return NodeKind::ProcessingInstruction;
    case XML_ENTITY_REF_NODE:
        return NodeKind::EntityReference;
    default:
        return NodeKind::Element;
    }
}

Item &Append(EntryTree &tree, Item *parent, std::string name, std::string value, NodeKind kind)
{
    return parent ? tree.appendChild(*parent, std::move(name), std::move(value), kind)
                  : tree.appendRoot(std::move(name), std::move(value), kind);
}

// Turns one node of the file, and everything below it, into items. Every call
// appends exactly one item and one value, in walk order, so ItemValues stays
// parallel to the tree.
void AddNodeToTree(EntryTree &tree, const xmlNode *node, Item *parent)
{
    if (!node || !IsTakenOver(node))
        return;
    const NodeKind kind = KindOf(node);
    if (kind != NodeKind::Element) {
        // Comments, text pieces, CDATA sections and processing instructions
        // keep their content as the value, so saving can write them back.
        // An entity reference's expansion is never read.
        std::string value = kind == NodeKind::EntityReference ? std::string()
                                                              : std::string(xml::View(node->content));
        Append(tree, parent, NodeName(node), std::move(value), kind);
        return;
    }
    if (const xmlNode *text = SingleTextChild(node)) {
        Append(tree, parent, NodeName(node), std::string(xml::View(text->content)), kind);
        return;
    }
    Item &item = Append(tree, parent, NodeName(node), std::string(), kind);
    for (const xmlNode *child = node->children; child; child = child->next)
        AddNodeToTree(tree, child, &item);
}

} // namespace

fs::path BackupPath(const fs::path &file)
{
    const std::string name = file.string();
    const std::size_t separator = name.find_last_of("\\/:");
    const std::size_t dot = name.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    return fs::path((hasExtension ? name.substr(0, dot) : name) + ".bak");
}

namespace {

// Keeps the bytes of a file that could not be loaded beside it, so that the
// user's entries survive a later save of the header block. An earlier copy
// with other content is never replaced.
fs::path KeepUnreadableCopy(const fs::path &file, const std::string &bytes)
{
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        fs::path copy = file;
        copy += attempt == 1 ? ".unreadable" : ".unreadable-" + std::to_string(attempt);
        std::error_code error;
        if (fs::exists(copy, error)) {
            try {
                if (fs::is_regular_file(copy) && ReadWholeFile(copy) == bytes)
                    return copy;
            } catch (const LoadError &) {
            }
            continue;
        }
        WriteNewFile(copy, bytes);
        return copy;
    }
    throw FileWriteError("Too many kept copies beside \"" + file.string() + "\"");
}

LoadOutcome Unreadable(EntryTree &tree, const DocumentValues &values, const fs::path &file,
                       const std::string &bytes, const std::string &reason, const LoadOptions &options)
{
    if (!options.fallBackToHeader)
        throw LoadError(reason);
    LoadOutcome outcome;
    outcome.loadError = reason;
    if (options.writeCopies && !bytes.empty()) {
        try {
            outcome.keptCopy = KeepUnreadableCopy(file, bytes);
        } catch (const std::exception &error) {
            outcome.loadError += "\n";
            outcome.loadError += error.what();
        }
    }
    tree.clear();
    AddHeaderBlock(tree, values.LaunchFileName.str());
    return outcome;
}

} // namespace

LoadOutcome LoadTree(EntryTree &tree, DocumentValues &values, const fs::path &file,
                     const LoadOptions &options)
{
    tree.clear();
    std::string bytes;
    xml::DocPtr doc;
    try {
        bytes = ReadWholeFile(file);
        doc = xml::ParseDocument(bytes, file.string());
    } catch (const std::exception &error) {
        return Unreadable(tree, values, file, bytes, error.what(), options);
    }

    LoadOutcome outcome;
    outcome.loaded = true;
    if (options.writeCopies) {
        // The backup is the file exactly as it parsed: every node, the
        // declaration and the user's own layout. A failed backup is reported,
        // but the entries still load: an empty tree would let the next save
        // wipe the user's list.
        try {
            WriteFileAtomically(BackupPath(file), bytes);
        } catch (const std::exception &error) {
            outcome.backupError = error.what();
        }
    }
    std::string().swap(bytes);  // the tree is built from the parsed document alone

    const xmlNode *root = xmlDocGetRootElement(doc.get());
    // A missing attribute keeps the value it had, so a save still writes one.
    if (xml::TextPtr type{xmlGetNoNsProp(root, BAD_CAST "Type")})
        values.DocTypeValue = xml::View(type.get());
    if (xml::TextPtr version{xmlGetNoNsProp(root, BAD_CAST "version")})
        values.DocVersionValue = xml::View(version.get());
    values.LaunchFileName = file.string();

    outcome.headerLine = NodeName(root) + "  Type=" + values.DocTypeValue.str()
        + "  Version=" + values.DocVersionValue.str();

    for (const xmlNode *child = root->children; child; child = child->next)
        AddNodeToTree(tree, child, nullptr);
    return outcome;
}

} // namespace pellugo
