#include "document/Recover.h"

// The repair rules: how a person who knows launch lists reads the tokens of
// a damaged one. The bytes are decoded first (RecoverDecode.cpp) and split
// into tokens by a tokenizer that knows nothing of launch lists
// (XmlTokens.cpp); every rule about what a damaged list means lives here.
// A new kind of damage gets a fixture in tests/data/damaged/ and a row in
// RecoverTest.cpp.

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "document/Load.h"
#include "document/Text.h"
#include "document/Vocabulary.h"
#include "document/internal/FileReader.h"
#include "document/internal/RecoverDecode.h"
#include "document/internal/XmlTokens.h"

namespace pellugo {

namespace {

namespace fs = std::filesystem;

using xml::Token;

// Deeper than any launch list; the reader refuses such a file as the strict
// one does, before it costs time and memory.
constexpr std::size_t MaxDepth = 256;

std::string inQuotes(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

std::string tag(std::string_view name)
{
    return "<" + std::string(name) + ">";
}

// ---- The document as read --------------------------------------------------

struct Node {
    NodeKind kind = NodeKind::Element;
    std::string name;
    std::string value;  // text, comment, CDATA or instruction content
    std::vector<std::unique_ptr<Node>> children;
    std::size_t line = 0;
    std::size_t column = 0;
    std::optional<std::string> type;     // the root's attributes
    std::optional<std::string> version;
};

class Reader {
public:
    explicit Reader(const recover::DecodedText &decoded)
        : m_text(decoded.text), m_tokens(decoded.text), m_places(decoded.text)
    {
        for (const recover::DecodeNote &note : decoded.notes)
            repairAt(note.offset, note.problem, note.action);
    }

    std::vector<Repair> repairs;
    std::vector<std::unique_ptr<Node>> beforeRoot;
    std::unique_ptr<Node> root;
    std::vector<std::unique_ptr<Node>> afterRoot;
    bool rootImplied = false;
    bool tooDeep = false;

    void read()
    {
        while (!tooDeep) {
            std::optional<Token> token = m_tokens.next();
            if (!token)
                break;
            take(*token);
        }
        endOfFile();
    }

private:
    // ---- Repairs, placed ----
    void repairAt(std::size_t offset, std::string problem, std::string action)
    {
        const auto [line, column] = m_places.at(offset);
        repairs.push_back({line, column, std::move(problem), std::move(action)});
    }

    std::size_t lineOf(std::size_t offset) { return m_places.at(offset).first; }

    // What the tokenizer read otherwise than a parser would, for a token
    // that is taken.
    void keepNotes(const Token &token)
    {
        for (const xml::TokenNote &note : token.notes)
            repairAt(note.offset, note.problem, note.action);
    }

    // ---- Tokens ----
    void take(Token &token)
    {
        switch (token.kind) {
        case Token::Kind::Text:
            keepNotes(token);
            addText(token.start, std::move(token.value));
            return;
        case Token::Kind::Comment:
            keepNotes(token);
            addOther(token.start, NodeKind::Comment, "#comment", std::move(token.value));
            return;
        case Token::Kind::CData:
            keepNotes(token);
            addOther(token.start, NodeKind::CData, "#cdata-section", std::move(token.value));
            return;
        case Token::Kind::Instruction:
            if (sameName(token.name, "xml")) {
                if (token.start != 0)
                    repairAt(token.start, "a second XML declaration stands here", "dropped it");
                return;
            }
            keepNotes(token);
            addOther(token.start, NodeKind::ProcessingInstruction, std::move(token.name), std::move(token.value));
            return;
        case Token::Kind::Doctype:
            if (root)
                repairAt(token.start, "a document type declaration stands inside the list", "dropped it");
            return;
        case Token::Kind::StartTag:
            return startTag(token);
        case Token::Kind::EndTag:
            return endTag(token);
        }
    }

    void startTag(Token &token)
    {
        keepNotes(token);
        if (token.cut)
            repairAt(token.start, "the tag " + tag(token.name) + " is not closed with \">\"", "closed it");
        auto node = std::make_unique<Node>();
        node->name = token.name;
        std::tie(node->line, node->column) = m_places.at(token.start);
        for (auto &[name, value] : token.attributes) {
            if (name == "Type")
                node->type = value;
            else if (name == "version")
                node->version = value;
        }
        openElement(token.start, std::move(node), token.selfClosing);
    }

    void endTag(Token &token)
    {
        if (token.cut)
            token.notes.insert(token.notes.begin(), {token.start, "the closing tag </" + token.name
                                                                      + "> is not closed with \">\"", "closed it"});
        keepNotes(token);
        closeElement(token.start, token.name);
    }

    // ---- Building the tree ----

    // The element new content goes into: the innermost open one, or none at
    // document level.
    Node *current() const { return m_open.empty() ? nullptr : m_open.back(); }

    std::string blockName(const Node &block) const
    {
        std::string name;
        for (const auto &child : block.children) {
            if (child->kind == NodeKind::Element && sameName(child->name, "name")) {
                name.clear();
                for (const auto &piece : child->children) {
                    if (piece->kind == NodeKind::Text)
                        name += piece->value;
                }
            }
        }
        return name;
    }

    std::string describe(const Node &element) const
    {
        if (isAddonBlockName(element.name)) {
            const std::string name = blockName(element);
            return name.empty() ? "an add-on block without a name" : "the add-on block " + inQuotes(name);
        }
        return "the element " + tag(element.name);
    }

    // Opens the root when there is none yet, or reopens it for content that
    // stands after its end.
    bool ensureRoot(std::size_t start, const std::string &what)
    {
        if (!root) {
            root = std::make_unique<Node>();
            root->name = "SimBase.Document";
            std::tie(root->line, root->column) = m_places.at(start);
            rootImplied = true;
            repairAt(start, "the list's start tag <SimBase.Document> is missing", "added it before " + what);
            m_open.push_back(root.get());
            return true;
        }
        if (m_open.empty()) {
            if (!m_reopened)
                repairAt(start, what + " stands after the end of the list (line " + std::to_string(m_rootEndLine)
                                    + ")", "moved it into the list");
            m_reopened = true;
            // Comments between the end of the list and this content move with it.
            for (auto &node : afterRoot)
                root->children.push_back(std::move(node));
            afterRoot.clear();
            m_open.push_back(root.get());
        }
        return true;
    }

    void append(std::unique_ptr<Node> node)
    {
        Node &parent = *current();
        if (node->kind == NodeKind::Text && !parent.children.empty() && parent.children.back()->kind == NodeKind::Text) {
            parent.children.back()->value += node->value;
            return;
        }
        parent.children.push_back(std::move(node));
    }

    void addText(std::size_t start, std::string text)
    {
        if (text.empty())
            return;
        if (!current()) {
            if (isBlank(text))
                return;
            if (!root) {
                repairAt(start, "text stands before the list", "dropped it");
                return;
            }
            ensureRoot(start, "text");
        }
        auto node = std::make_unique<Node>();
        node->kind = NodeKind::Text;
        node->name = "#text";
        node->value = std::move(text);
        std::tie(node->line, node->column) = m_places.at(start);
        append(std::move(node));
    }

    void addOther(std::size_t start, NodeKind kind, std::string name, std::string value)
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->name = std::move(name);
        node->value = std::move(value);
        std::tie(node->line, node->column) = m_places.at(start);
        if (!current()) {
            if (kind == NodeKind::CData) {
                // CDATA cannot stand outside an element; it holds text of the list.
                ensureRoot(start, "a CDATA section");
            } else {
                (root ? afterRoot : beforeRoot).push_back(std::move(node));
                return;
            }
        }
        append(std::move(node));
    }

    void openElement(std::size_t start, std::unique_ptr<Node> node, bool empty)
    {
        const std::string &name = node->name;
        if (!current()) {
            const bool listName = isAddonBlockName(name) || isAddonChildName(name) || isHeaderName(name);
            if (!root && !listName) {
                // Any other root is taken as it is; whether it holds a list
                // is judged at the end.
                root = std::move(node);
                m_open.push_back(root.get());
                if (empty)
                    closeTop(start);
                return;
            }
            if (root && m_open.empty() && sameName(name, "simbase.document")) {
                // A second list after the first: its entries join the first.
                repairAt(start, "a second list starts here", "joined its entries to the first");
                m_reopened = true;
                m_open.push_back(root.get());
                if (empty)
                    closeTop(start);
                return;
            }
            ensureRoot(start, tag(name));
        } else if (sameName(name, "simbase.document") && root && !rootImplied) {
            repairAt(start, "a second start tag of the list stands inside it", "dropped it");
            return;
        }
        if (isAddonBlockName(name)) {
            // A block cannot hold a block: the open one was never closed.
            const auto open = std::find_if(m_open.rbegin(), m_open.rend(),
                                           [](const Node *n) { return isAddonBlockName(n->name); });
            if (open != m_open.rend()) {
                const Node &block = **open;
                repairAt(start, describe(block) + " opened on line " + std::to_string(block.line)
                                    + " was never closed", "closed it before the next block");
                while (m_open.back() != &block)
                    m_open.pop_back();
                m_open.pop_back();
            }
        } else if (isAddonChildName(name) && m_open.size() >= 2 && isAddonChildName(current()->name)
                   && isAddonBlockName(m_open[m_open.size() - 2]->name)) {
            // The elements of a block hold values, not each other.
            const Node &unclosed = *current();
            repairAt(start, tag(unclosed.name) + " opened on line " + std::to_string(unclosed.line)
                                + " was never closed", "closed it before " + tag(name));
            m_open.pop_back();
        }
        if (m_open.size() >= MaxDepth) {
            tooDeep = true;
            return;
        }
        Node *raw = node.get();
        append(std::move(node));
        m_open.push_back(raw);
        if (empty)
            closeTop(start);
    }

    void closeTop(std::size_t start)
    {
        if (m_open.back() == root.get()) {
            m_rootEndLine = lineOf(start);
            m_open.pop_back();
            return;
        }
        m_open.pop_back();
    }

    void closeElement(std::size_t start, const std::string &name)
    {
        // The innermost open element of that name, letter case aside.
        auto match = std::find_if(m_open.rbegin(), m_open.rend(), [&](const Node *n) { return n->name == name; });
        if (match == m_open.rend())
            match = std::find_if(m_open.rbegin(), m_open.rend(),
                                 [&](const Node *n) { return lowerAZ(n->name) == lowerAZ(name); });
        if (match != m_open.rend()) {
            Node *target = *match;
            while (m_open.back() != target) {
                const Node &unclosed = *m_open.back();
                repairAt(start, describe(unclosed) + " opened on line " + std::to_string(unclosed.line)
                                    + " was never closed", "closed it at </" + name + ">");
                m_open.pop_back();
            }
            if (target->name != name)
                repairAt(start, "the closing tag </" + name + "> differs in letter case from " + tag(target->name)
                                    ,
                         "read it as </" + target->name + ">");
            closeTop(start);
            return;
        }
        if (isAddonBlockName(name) && current() && wrapLostBlock(start))
            return;
        if (root && m_open.empty() && sameName(name, lowerAZ(root->name)))
            return;  // a second end of the list: nothing more to close
        repairAt(start, "the closing tag </" + name + "> closes nothing", "dropped it");
    }

    // An add-on block that lost its start tag: its elements stand directly
    // in the list, followed by the block's stray end tag. They become a
    // block again.
    bool wrapLostBlock(std::size_t start)
    {
        Node &parent = *current();
        auto &children = parent.children;
        std::size_t first = children.size();
        bool named = false;
        while (first > 0) {
            const Node &candidate = *children[first - 1];
            if (candidate.kind == NodeKind::Element && !isAddonChildName(candidate.name))
                break;
            if (candidate.kind == NodeKind::Element && (sameName(candidate.name, "name") || sameName(candidate.name, "path")))
                named = true;
            --first;
        }
        // Header items that come before the block stay the list's own.
        while (first < children.size() && children[first]->kind != NodeKind::Element)
            ++first;
        if (!named || first == children.size())
            return false;
        auto block = std::make_unique<Node>();
        block->name = "Launch.Addon";
        block->line = children[first]->line;
        block->column = children[first]->column;
        for (std::size_t i = first; i < children.size(); ++i)
            block->children.push_back(std::move(children[i]));
        children.resize(first);
        repairAt(start, describe(*block) + " has lost its start tag <Launch.Addon>", "added it before "
                            + tag(block->children.front()->name) + " on line " + std::to_string(block->line));
        children.push_back(std::move(block));
        return true;
    }

    void endOfFile()
    {
        if (tooDeep)
            return;
        const std::size_t end = m_text.size();
        while (!m_open.empty()) {
            const Node &unclosed = *m_open.back();
            if (&unclosed == root.get()) {
                // A list reopened for content after its end had its end.
                // An implied list was reported where its start tag was added.
                if (!m_reopened && !rootImplied)
                    repairAt(end, "the file ends before the list " + tag(unclosed.name) + " opened on line "
                                      + std::to_string(unclosed.line) + " was closed", "closed it");
            } else {
                repairAt(end, "the file ends before " + describe(unclosed) + " opened on line "
                                  + std::to_string(unclosed.line) + " was closed", "closed it");
            }
            m_open.pop_back();
        }
    }

    std::string_view m_text;
    xml::XmlTokenizer m_tokens;
    xml::TextPlaces m_places;
    std::vector<Node *> m_open;
    std::size_t m_rootEndLine = 0;
    bool m_reopened = false;
};

// ---- Into the entry tree ----------------------------------------------------

// The same rules as the strict reader: an element whose only content is
// text, written plainly or as CDATA sections in part or whole, becomes an
// item with that text as its value (a Name in CDATA is the same Name); blank
// text between elements is layout and goes.
void addNode(EntryTree &tree, Item *parent, const Node &node, Recovery &recovery)
{
    const auto add = [&](std::string name, std::string value, NodeKind kind) -> Item & {
        recovery.itemPlaces.emplace_back(node.line, node.column);
        return parent ? tree.appendChild(*parent, std::move(name), std::move(value), kind)
                      : tree.appendRoot(std::move(name), std::move(value), kind);
    };
    if (node.kind != NodeKind::Element) {
        add(node.name, node.value, node.kind);
        return;
    }
    std::vector<const Node *> content;
    for (const auto &child : node.children) {
        if (child->kind != NodeKind::Text || !isBlank(child->value))
            content.push_back(child.get());
    }
    const auto isText = [](const Node *child) { return child->kind == NodeKind::Text || child->kind == NodeKind::CData; };
    if (!content.empty() && std::all_of(content.begin(), content.end(), isText)) {
        std::string value;
        for (const Node *child : content)
            value += child->value;
        add(node.name, std::move(value), NodeKind::Element);
        return;
    }
    Item &item = add(node.name, "", NodeKind::Element);
    for (const Node *child : content)
        addNode(tree, &item, *child, recovery);
}

bool looksLikeList(const Reader &reader)
{
    if (!reader.root)
        return false;
    if (reader.rootImplied || sameName(reader.root->name, "simbase.document"))
        return true;
    for (const auto &child : reader.root->children) {
        if (child->kind == NodeKind::Element && (isAddonBlockName(child->name) || isHeaderName(child->name)))
            return true;
    }
    return false;
}

std::vector<OutsideNode> outside(const std::vector<std::unique_ptr<Node>> &nodes)
{
    std::vector<OutsideNode> kept;
    for (const auto &node : nodes)
        kept.push_back({node->kind, node->name, node->value});
    return kept;
}

} // namespace

Recovery recoverTree(EntryTree &tree, DocumentValues &values, std::string_view bytes)
{
    tree.clear();
    Recovery recovery;
    if (bytes.empty()) {
        recovery.noList = Recovery::NoList::Empty;
        recovery.nothingFound = "the file is empty";
        return recovery;
    }
    const recover::DecodedText decoded = recover::decodeList(bytes);
    if (isBlank(decoded.text)) {
        recovery.noList = Recovery::NoList::Blanks;
        recovery.nothingFound = "the file holds only blanks";
        return recovery;
    }
    if (recover::isBinary(decoded.text)) {
        recovery.noList = Recovery::NoList::Binary;
        recovery.nothingFound = "the file holds binary data, not a launch list";
        return recovery;
    }
    Reader reader(decoded);
    reader.read();
    recovery.repairs = std::move(reader.repairs);
    std::stable_sort(recovery.repairs.begin(), recovery.repairs.end(), [](const Repair &a, const Repair &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    if (reader.tooDeep) {
        recovery.noList = Recovery::NoList::TooDeep;
        recovery.nothingFound = "elements are nested more than " + std::to_string(MaxDepth) + " levels deep";
        return recovery;
    }
    if (!looksLikeList(reader)) {
        recovery.noList = Recovery::NoList::OtherContent;
        recovery.nothingFound = reader.root ? "the file holds another kind of XML document (" + tag(reader.root->name)
                                                  + "), not a launch list"
                                            : "the file holds no launch list";
        return recovery;
    }
    for (const auto &child : reader.root->children) {
        if (child->kind != NodeKind::Text || !isBlank(child->value))
            addNode(tree, nullptr, *child, recovery);
    }
    if (reader.root->type)
        values.DocTypeValue = *reader.root->type;
    if (reader.root->version)
        values.DocVersionValue = *reader.root->version;
    values.beforeRoot = outside(reader.beforeRoot);
    values.afterRoot = outside(reader.afterRoot);
    recovery.recovered = true;
    recovery.rootName = reader.root->name;
    if (!reader.rootImplied)
        recovery.rootPlace = {reader.root->line, reader.root->column};
    recovery.headerLine = headerLine(reader.root->name, values);
    return recovery;
}

Recovery recoverTreeFromFile(EntryTree &tree, DocumentValues &values, const fs::path &file)
{
    FileReader in(file);
    std::string bytes;
    constexpr std::size_t Piece = 256 * 1024;
    for (;;) {
        const std::size_t had = bytes.size();
        bytes.resize(had + Piece);
        const std::size_t length = in.read(bytes.data() + had, Piece);
        bytes.resize(had + length);
        if (length < Piece)
            break;
    }
    return recoverTree(tree, values, bytes);
}

std::vector<std::string> addonNames(const EntryTree &tree)
{
    std::vector<std::string> names;
    for (const auto &root : tree.roots()) {
        if (!isAddonBlock(*root))
            continue;
        const ValueControls controls = valueControlsFor(*root);
        names.push_back(controls.nameItem ? tree.value(*controls.nameItem) : std::string());
    }
    return names;
}

} // namespace pellugo
