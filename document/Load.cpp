#include "document/Load.h"

#include <cstdio>

#include <new>
#include <optional>
#include <system_error>
#include <vector>

#include "document/ListMemory.h"
#include "document/Recover.h"
#include "document/Text.h"
#include "document/Utf8.h"
#include "document/Vocabulary.h"
#include "document/internal/FileReader.h"
#include "document/internal/XmlReader.h"

namespace pellugo {

namespace {

namespace fs = std::filesystem;

// Builds the entry tree while the parser reads the file, without a document
// tree in between. Every node below the root becomes one item with one value,
// appended in walk order, so ItemValues stays parallel to the tree:
// - an element whose only content is text takes that text as its value,
//   and so does one whose text is written as CDATA sections, in part or
//   whole (blanks between them aside): a Name or Path is the same value
//   however it is written;
// - any other element gets an empty value and its content as child items;
// - text pieces, CDATA sections, comments and processing instructions keep
//   their content as their value;
// - whitespace-only text is dropped; nothing outside the root is read.
class TreeBuilder final : public xml::SaxHandler {
public:
    explicit TreeBuilder(EntryTree &tree) : m_tree(tree) {}

    std::string rootName;
    std::optional<std::string> type;
    std::optional<std::string> version;
    std::vector<OutsideNode> beforeRoot;
    std::vector<OutsideNode> afterRoot;
    std::vector<std::pair<std::string, std::string>> rootAttributes;

    void startElement(std::string_view name, const xml::Attributes &attributes) override
    {
        flushText();
        // Launch lists are a few levels deep; a file nested deeper than any
        // reader expects is refused before it costs time and memory.
        if (m_depth >= MaxDepth)
            throw std::runtime_error("elements are nested more than " + std::to_string(MaxDepth) + " levels deep");
        if (m_depth == 0 && isAddonBlockName(name)) {
            // An installer wrote its own block alone: read as a list, the
            // block's Disabled would become the list's own.
            throw xml::MalformedError({}, 0, 0, "the file holds a single add-on block, not a list of them");
        }
        if (m_depth++ == 0) {
            rootName = name;
            type = attributes.find("Type");
            version = attributes.find("version");
            for (const auto &attribute : attributes.items) {
                if (attribute.first != "Type" && attribute.first != "version")
                    rootAttributes.push_back(attribute);
            }
            return;
        }
        Item &item = AddNodeToTree(NodeKind::Element, name, std::string());
        if (!attributes.items.empty())
            m_tree.setAttributes(item, attributes.items);
        m_open.push_back(Element{&item, 0});
    }

    void endElement() override
    {
        // Mostly an element holds one text and nothing else: it becomes the
        // value at once, with no piece waiting for what might follow.
        if (m_depth > 1 && m_pending.empty() && m_open.back().children == 0 && !m_text.empty() && !isBlank(m_text)) {
            --m_depth;
            m_tree.setValue(*m_open.back().item, std::string(m_text));
            m_text.clear();
            m_open.pop_back();
            return;
        }
        flushText();
        if (--m_depth == 0)
            return;
        if (!m_pending.empty()) {
            // Only text came: the element is still the last item of the
            // walk, so its value is the last entry.
            std::string value = std::move(m_pending.front().text);
            for (std::size_t i = 1; i < m_pending.size(); ++i)
                value += m_pending[i].text;
            m_tree.setValue(*m_open.back().item, std::move(value));
            m_pending.clear();
        }
        m_open.pop_back();
    }

    void characters(std::string_view text) override
    {
        if (m_depth > 0)
            m_text.append(text);
    }

    void node(NodeKind kind, std::string name, std::string value) override
    {
        if (m_depth == 0) {
            // CDATA cannot stand outside the root; comments and processing
            // instructions there are kept to be written back.
            (rootName.empty() ? beforeRoot : afterRoot).push_back({kind, std::move(name), std::move(value)});
            return;
        }
        flushText();
        if (kind == NodeKind::CData) {
            addText({kind, std::move(name), std::move(value)});
            return;
        }
        AddNodeToTree(kind, name, std::move(value));
    }

private:
    static constexpr std::size_t MaxDepth = 256;

    // A text node or a CDATA section.
    struct Piece {
        NodeKind kind;
        std::string name;
        std::string text;
    };

    struct Element {
        Item *item;
        std::size_t children = 0;
    };

    // Appends one node as the last child of the innermost open element, or
    // as a root-level item directly inside the root.
    Item &AddNodeToTree(NodeKind kind, std::string_view name, std::string value)
    {
        if (m_open.empty())
            return m_tree.appendRoot(name, std::move(value), kind);
        Element &parent = m_open.back();
        if (!m_pending.empty())
            flushPending(parent);
        ++parent.children;
        return m_tree.appendChild(*parent.item, name, std::move(value), kind);
    }

    // The text that waited becomes items after all: other content follows.
    void flushPending(Element &element)
    {
        for (Piece &piece : m_pending) {
            ++element.children;
            m_tree.appendChild(*element.item, piece.name, std::move(piece.text), piece.kind);
        }
        m_pending.clear();
    }

    // Text content: it waits while the element holds nothing else yet.
    void addText(Piece piece)
    {
        if (!m_open.empty() && (m_open.back().children == 0 || !m_pending.empty())) {
            m_pending.push_back(std::move(piece));
            return;
        }
        AddNodeToTree(piece.kind, piece.name, std::move(piece.text));
    }

    // Ends the text node being read, if any.
    void flushText()
    {
        if (m_text.empty())
            return;
        if (isBlank(m_text)) {
            m_text.clear();
            return;
        }
        // A copy of its own size: the text read keeps its room for the next.
        std::string text(m_text);
        m_text.clear();
        addText({NodeKind::Text, "#text", std::move(text)});
    }

    EntryTree &m_tree;
    std::vector<Element> m_open;
    // The innermost open element's content while it is only text: if
    // nothing else follows, it becomes the element's value instead of
    // items. Only that element can have any, as any other content ends it.
    std::vector<Piece> m_pending;
    std::size_t m_depth = 0;
    std::string m_text;
};

// Parses with `parse` into the emptied tree: the shared part of loading from
// bytes and from a file.
template <typename Parse>
std::string buildTree(EntryTree &tree, DocumentValues &values, const std::string &name, Parse &&parse)
{
    tree.clear();
    TreeBuilder builder(tree);
    try {
        parse(builder);
    } catch (const std::bad_alloc &) {
        tree.clear();
        throw LoadError(name, 0, 0, "not enough memory to read the file");
    } catch (...) {
        tree.clear();
        throw;
    }
    // A missing attribute keeps the value it had, so a save still writes one.
    if (builder.type)
        values.DocTypeValue = *builder.type;
    if (builder.version)
        values.DocVersionValue = *builder.version;
    values.beforeRoot = std::move(builder.beforeRoot);
    values.afterRoot = std::move(builder.afterRoot);
    values.rootAttributes = std::move(builder.rootAttributes);
    return headerLine(builder.rootName, values);
}

// libxml2 words a file's damage as a parser sees it ("Extra content at the
// end of the document" for a file that ends early). Reading it again as a
// person would repair it says what is really wrong, and where.
LoadError plainWords(const LoadError &error, const fs::path &file)
{
    EntryTree scratch;
    DocumentValues values;
    Recovery recovery;
    try {
        recovery = recoverTreeFromFile(scratch, values, file);
    } catch (const std::exception &) {
        return error;
    }
    // A file that holds no launch list at all is best told so.
    if (!recovery.recovered && !recovery.nothingFound.empty())
        return LoadError(error.file(), 0, 0, recovery.nothingFound);
    if (!recovery.repairs.empty()) {
        const Repair &first = recovery.repairs.front();
        return LoadError(error.file(), first.line, first.column, first.problem);
    }
    return error;
}

} // namespace

std::string tooLargeReason(std::optional<std::uintmax_t> size)
{
    const std::string most = std::to_string(MaxListBytes / (1024 * 1024)) + " MB";
    if (!size)
        return "goes on past " + most + ", more than any launch list holds";
    constexpr double Mega = 1024.0 * 1024.0;
    char amount[32];
    if (*size >= 1024 * 1024 * 1024)
        std::snprintf(amount, sizeof amount, "%.1f GB", static_cast<double>(*size) / (Mega * 1024.0));
    else
        std::snprintf(amount, sizeof amount, "%.0f MB", static_cast<double>(*size) / Mega);
    return "is " + std::string(amount) + ", more than any launch list holds: Pellugo reads at most " + most + " of one";
}

std::string headerLine(std::string_view rootName, const DocumentValues &values)
{
    return std::string(rootName) + "  Type=" + values.DocTypeValue.str() + "  Version=" + values.DocVersionValue.str();
}

std::string loadTreeFromText(EntryTree &tree, DocumentValues &values, std::string_view bytes,
                             const std::string &name)
{
    return buildTree(tree, values, name, [&](xml::SaxHandler &handler) { xml::parse(bytes, name, handler); });
}

std::string LoadTree(EntryTree &tree, DocumentValues &values, const fs::path &file)
{
    std::error_code ignored;
    return LoadTree(tree, values, file, fs::status(file, ignored));
}

std::string LoadTree(EntryTree &tree, DocumentValues &values, const fs::path &file, const fs::file_status &status)
{
    const std::string name = pathText(file);
    std::string line;
    try {
        line = buildTree(tree, values, name, [&](xml::SaxHandler &handler) {
            FileReader in(file, status);
            prepareListMemory(in.size());
            xml::parseStream([&](char *buffer, std::size_t capacity) { return in.read(buffer, capacity); }, name,
                             handler);
        });
    } catch (const xml::MalformedError &error) {
        throw plainWords(error, file);
    }
    values.LaunchFileName = name;
    return line;
}

} // namespace pellugo
