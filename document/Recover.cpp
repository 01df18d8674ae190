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
#include "document/internal/XmlNames.h"
#include "document/internal/XmlTokens.h"

namespace pellugo {

namespace {

namespace fs = std::filesystem;

using xml::Token;

// Deeper than any launch list, as deep as the strict reader reads. What is
// nested deeper is damage: the element of the list it stands in is dropped,
// and the nesting costs no more time and memory than reading past it.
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
    std::size_t start = 0;  // its offset in the text
    std::size_t line = 0;
    std::size_t column = 0;
    std::optional<std::string> type;     // the root's attributes
    std::optional<std::string> version;
    // Its attributes as written, each name once (the first time it stands);
    // for the root without Type and version.
    std::vector<Attribute> attributes;
    // A CDATA section the text broke off in.
    bool cut = false;
    // An add-on block the damage reached: a repair was made while it was
    // open, or it was closed or put together by a repair.
    bool damaged = false;
    // How many repairs had been made when the element was opened.
    std::size_t firstRepair = 0;
};

// Lines from `first` to `last`, in words.
std::string lines(std::size_t first, std::size_t last)
{
    return first == last ? "line " + std::to_string(first)
                         : "lines " + std::to_string(first) + " to " + std::to_string(last);
}

class Reader {
public:
    explicit Reader(const recover::DecodedText &decoded)
        : m_text(decoded.text), m_zeroRuns(decoded.zeroRuns), m_tokens(decoded.text), m_places(decoded.text)
    {
        for (const recover::DecodeNote &note : decoded.notes)
            repairAt(note.offset, note.problem, note.action);
        // Zero bytes the file starts with do not make its declaration a
        // second one.
        if (!m_zeroRuns.empty() && m_zeroRuns.front().offset == 0)
            m_textStart = m_zeroRuns.front().length;
    }

    std::vector<Repair> repairs;
    std::vector<std::unique_ptr<Node>> beforeRoot;
    std::unique_ptr<Node> root;
    std::vector<std::unique_ptr<Node>> afterRoot;
    bool rootImplied = false;
    // How many elements of the list were dropped for nesting too deep.
    std::size_t tooDeep = 0;

    // Reads the text piece by piece: zero bytes in its middle break it, as
    // its end does.
    void read()
    {
        for (const recover::ZeroRun &run : m_zeroRuns) {
            m_tokens.setEnd(run.offset, "before the zero bytes");
            m_beforeZeros = true;
            readTokens();
            zeroBytes(run);
            m_tokens.skipTo(run.offset + run.length);
        }
        m_tokens.setEnd(m_text.size(), "at the end of the file");
        m_beforeZeros = false;
        readTokens();
        endOfFile();
        dropDamagedBlocksWithNothingToKeep();
    }

private:
    // ---- Repairs, placed ----
    void repairAt(std::size_t offset, std::string problem, std::string action)
    {
        const auto [line, column] = m_places.at(offset);
        repairs.push_back({line, column, std::move(problem), std::move(action)});
        markOpenBlockDamaged();
    }

    void markOpenBlockDamaged()
    {
        const auto block = std::find_if(m_open.rbegin(), m_open.rend(),
                                        [](const Node *n) { return isAddonBlockName(n->name); });
        if (block != m_open.rend())
            (*block)->damaged = true;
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
    void readTokens()
    {
        while (std::optional<Token> token = m_tokens.next()) {
            if (!skipped(*token))
                take(*token);
        }
    }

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
            addOther(token.start, NodeKind::CData, "#cdata-section", std::move(token.value), token.cut);
            return;
        case Token::Kind::Instruction:
            if (sameName(token.name, "xml")) {
                if (token.start != m_textStart)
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
        if (token.cut)
            return dropCutTag(token);
        keepNotes(token);
        auto node = std::make_unique<Node>();
        node->name = token.name;
        node->start = token.start;
        std::tie(node->line, node->column) = m_places.at(token.start);
        // As openElement decides it: the first element that is none of a list's own.
        const bool root = !current() && !this->root && !isAddonBlockName(token.name)
                          && !isAddonChildName(token.name) && !isHeaderName(token.name);
        for (auto &[name, value] : token.attributes) {
            if (root && name == "Type")
                node->type = value;
            else if (root && name == "version")
                node->version = value;
            else if (keepsAttribute(*node, name, value))
                node->attributes.emplace_back(name, value);
        }
        openElement(token.start, std::move(node), token.selfClosing);
    }

    // Whether an attribute of `node` as written is one a save can write and
    // the strict reader read back: a valid name, each name once, a prefix
    // declared on the element or around it, a namespace declared with a
    // value. Any other is damage of its own and goes.
    bool keepsAttribute(const Node &node, const std::string &name, const std::string &value) const
    {
        if (!xml::isValidName(name)
            || std::any_of(node.attributes.begin(), node.attributes.end(),
                           [&](const Attribute &kept) { return kept.first == name; }))
            return false;
        const std::size_t colon = name.find(':');
        if (colon == std::string::npos)
            return true;
        const std::string prefix = name.substr(0, colon);
        const std::string local = name.substr(colon + 1);
        if (prefix.empty() || local.empty() || local.find(':') != std::string::npos)
            return false;
        if (prefix == "xmlns")
            return !value.empty() && local != "xml" && local != "xmlns";
        if (prefix == "xml")
            return true;
        const std::string declaration = "xmlns:" + prefix;
        const auto declares = [&](const Node &element) {
            return std::any_of(element.attributes.begin(), element.attributes.end(),
                               [&](const Attribute &kept) { return kept.first == declaration; });
        };
        return declares(node) || std::any_of(m_open.begin(), m_open.end(), [&](const Node *open) { return declares(*open); });
    }

    void endTag(Token &token)
    {
        if (token.cut)
            return dropCutTag(token);
        keepNotes(token);
        closeElement(token.start, token.name);
    }

    // ---- Where the text breaks off ----

    // A tag the text breaks off in never becomes an element: "<Pa" could
    // have been any tag.
    void dropCutTag(const Token &token)
    {
        const std::string written = (token.kind == Token::Kind::EndTag ? token.backslash ? "<\\" : "</" : "<")
                                    + token.name;
        const std::string kind = token.kind == Token::Kind::EndTag ? "closing tag" : "tag";
        repairAt(token.start,
                 m_beforeZeros ? "zero bytes cut off the " + kind + " " + inQuotes(written)
                               : "the file ends inside the " + kind + " " + inQuotes(written),
                 "dropped it");
    }

    // An element the text breaks off in the middle of its value holds only
    // the start of it: a Path cut short names another program. It goes.
    void dropCutValue(std::size_t at)
    {
        if (m_open.size() < 2 || isAddonBlockName(m_open.back()->name))
            return;
        Node &element = *m_open.back();
        if (element.children.empty())
            return;
        for (const auto &child : element.children) {
            if (child->kind == NodeKind::Element)
                return;
        }
        const Node &last = *element.children.back();
        if (!(last.kind == NodeKind::Text && !isBlank(last.value)) && !(last.kind == NodeKind::CData && last.cut))
            return;
        auto &siblings = m_open[m_open.size() - 2]->children;
        if (siblings.empty() || siblings.back().get() != &element)
            return;
        const std::string what = tag(element.name) + " opened on line " + std::to_string(element.line);
        repairAt(at,
                 m_beforeZeros ? "zero bytes cut off the value of " + what : "the file ends inside the value of " + what,
                 "dropped " + tag(element.name));
        m_open.pop_back();
        siblings.pop_back();
    }

    // What zero bytes in the middle of the text stand in place of is lost,
    // and with it where the text after them belongs. Before them, the tag or
    // value they cut goes, and the element of the list they cut into (an
    // add-on block, a header item) is closed. After them, the reader goes on
    // at the next add-on block, after the end of a block, or at the list's
    // own start or end tag; what stands between is dropped. So no block is
    // made of two halves across the gap, and the rest of a block is never
    // taken for a block of its own: its start, with a Disabled, may be what
    // was lost, and a block that was off would start its program.
    void zeroBytes(const recover::ZeroRun &run)
    {
        endSkipping(run.offset);
        AfterZeros after;
        after.offset = run.offset;
        after.bytes = run.bytes;
        after.end = run.offset + run.length;
        if (m_open.size() >= 2)
            after.inside = describe(*m_open[1]);
        dropCutValue(run.offset);
        if (m_open.size() >= 2) {
            markOpenBlockDamaged();
            m_open.resize(1);
        }
        m_afterZeros = std::move(after);
    }

    // True for a token inside a damaged region the reader skips.
    bool skipped(const Token &token)
    {
        if (m_deep)
            return skippedTooDeep(token);
        if (m_afterZeros)
            return skippedAfterZeros(token);
        return false;
    }

    bool isListTag(const Token &token) const
    {
        return sameName(token.name, "simbase.document") || (root && lowerAZ(token.name) == lowerAZ(root->name));
    }

    bool skippedAfterZeros(const Token &token)
    {
        const bool whole = !token.cut && (token.kind == Token::Kind::StartTag || token.kind == Token::Kind::EndTag);
        if (whole && (isListTag(token) || (token.kind == Token::Kind::StartTag && isAddonBlockName(token.name)))) {
            endSkipping(token.start);
            return false;
        }
        if (whole && token.kind == Token::Kind::EndTag && isAddonBlockName(token.name))
            endSkipping(token.end);
        return true;
    }

    // The offset after the last character before `end` that is no blank,
    // from `from` on; `from` when there is none.
    std::size_t endOfContent(std::size_t from, std::size_t end) const
    {
        const std::size_t last = m_text.substr(0, end).find_last_not_of(" \t\n");
        return last == std::string_view::npos || last < from ? from : last + 1;
    }

    void endSkipping(std::size_t at)
    {
        if (m_deep) {
            const TooDeep deep = *m_deep;
            m_deep.reset();
            const std::size_t lastLine = lineOf(endOfContent(deep.start, at) - 1);
            repairAt(deep.start,
                     "elements are nested more than " + std::to_string(MaxDepth) + " levels deep in " + deep.what
                         + " (" + lines(deep.line, lastLine) + ")",
                     "dropped it");
        }
        if (m_afterZeros) {
            const AfterZeros after = *m_afterZeros;
            m_afterZeros.reset();
            const std::size_t broken = endOfContent(after.end, at);
            std::string problem = std::to_string(after.bytes) + " zero bytes stand here in place of lost text";
            if (!after.inside.empty())
                problem += ", inside " + after.inside;
            if (broken > after.end)
                problem += ", and the text after them up to line " + std::to_string(lineOf(broken - 1)) + " is broken";
            repairAt(after.offset, std::move(problem),
                     broken > after.end ? "dropped them and the broken text" : "dropped them");
        }
    }

    // ---- Nesting deeper than any list ----

    // An element nested deeper than MaxDepth: the element of the list it
    // stands in (an add-on block, a header item) is dropped whole, with the
    // repairs made inside it, and the reader goes on after its end, or at
    // the next block.
    void beginTooDeep(bool empty)
    {
        Node &top = *m_open[1];
        TooDeep deep;
        deep.start = top.start;
        deep.line = top.line;
        deep.what = describe(top);
        deep.block = isAddonBlockName(top.name);
        deep.depth = m_open.size() - 1 + (empty ? 0 : 1);
        repairs.resize(std::min(repairs.size(), top.firstRepair));
        auto &siblings = m_open[0]->children;
        const auto at =
            std::find_if(siblings.rbegin(), siblings.rend(), [&](const auto &n) { return n.get() == &top; });
        if (at != siblings.rend())
            siblings.erase(std::next(at).base());
        m_open.resize(1);
        m_deep = std::move(deep);
        ++tooDeep;
    }

    bool skippedTooDeep(const Token &token)
    {
        if (token.cut)
            return true;
        TooDeep &deep = *m_deep;
        if (token.kind == Token::Kind::StartTag) {
            if (isAddonBlockName(token.name)) {
                endSkipping(token.start);
                return false;
            }
            if (!token.selfClosing)
                ++deep.depth;
        } else if (token.kind == Token::Kind::EndTag) {
            if (isListTag(token)) {
                endSkipping(token.start);
                return false;
            }
            if ((deep.block && isAddonBlockName(token.name)) || --deep.depth == 0)
                endSkipping(token.end);
        }
        return true;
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
                    if (piece->kind == NodeKind::Text || piece->kind == NodeKind::CData)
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
            return isBlank(name) ? "an add-on block without a name" : "the add-on block " + inQuotes(name);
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
            root->start = start;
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
        node->start = start;
        std::tie(node->line, node->column) = m_places.at(start);
        append(std::move(node));
    }

    void addOther(std::size_t start, NodeKind kind, std::string name, std::string value, bool cut = false)
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->start = start;
        node->cut = cut;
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
        if (m_open.size() >= MaxDepth)
            return beginTooDeep(empty);
        Node *raw = node.get();
        raw->firstRepair = repairs.size();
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
        block->start = children[first]->start;
        block->line = children[first]->line;
        block->column = children[first]->column;
        block->damaged = true;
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
        const std::size_t end = m_text.size();
        endSkipping(end);
        dropCutValue(end);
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

    // ---- Damaged blocks ----

    // Whether a damaged add-on block holds something a person would keep.
    // A Path, a Name or any other value written in it (a CommandLine, a
    // DLLStartName, an element of the installer's own) that is not blank
    // says which program it is about, and keeps it. On/off values
    // (Disabled, ManualLoad, NewConsole) say nothing of that: every block
    // holds them. Comments, and text between the elements, do not count.
    static bool holdsSomethingToKeep(const Node &block)
    {
        const auto holdsText = [](const auto &self, const Node &node) -> bool {
            for (const auto &child : node.children) {
                if ((child->kind == NodeKind::Text || child->kind == NodeKind::CData) && !isBlank(child->value))
                    return true;
                if (child->kind == NodeKind::Element && self(self, *child))
                    return true;
            }
            return false;
        };
        return std::any_of(block.children.begin(), block.children.end(), [&](const auto &child) {
            return child->kind == NodeKind::Element && !isBooleanName(child->name) && holdsText(holdsText, *child);
        });
    }

    // A block the damage reached that holds nothing to keep is dropped: what
    // was left of it would be a block that starts nothing. An intact block is
    // kept as written, however empty, as the strict reader keeps it.
    void dropDamagedBlocksWithNothingToKeep()
    {
        if (!root)
            return;
        auto &children = root->children;
        for (auto at = children.begin(); at != children.end();) {
            const Node &node = **at;
            if (node.kind == NodeKind::Element && isAddonBlockName(node.name) && node.damaged
                && !holdsSomethingToKeep(node)) {
                repairAt(node.start, "what is left of the add-on block starting here holds no Name, no Path and no "
                                     "other value",
                         "dropped it");
                at = children.erase(at);
                // Text on both sides of it is one text now, as a save writes it.
                if (at != children.begin() && at != children.end() && (*at)->kind == NodeKind::Text
                    && (*std::prev(at))->kind == NodeKind::Text) {
                    (*std::prev(at))->value += (*at)->value;
                    at = children.erase(at);
                }
            } else {
                ++at;
            }
        }
    }

    // Text the reader skips after zero bytes.
    struct AfterZeros {
        std::size_t offset = 0;  // where the zero bytes start
        std::size_t bytes = 0;
        std::size_t end = 0;     // where they end
        std::string inside;      // the element of the list they cut into
    };

    // An element of the list dropped for nesting too deep, while the reader
    // skips to its end.
    struct TooDeep {
        std::size_t start = 0;
        std::size_t line = 0;
        std::string what;
        bool block = false;
        std::size_t depth = 0;  // how many of its elements are open
    };

    std::string_view m_text;
    const std::vector<recover::ZeroRun> &m_zeroRuns;
    std::size_t m_textStart = 0;
    bool m_beforeZeros = false;  // the piece of text being read ends at zero bytes
    std::optional<AfterZeros> m_afterZeros;
    std::optional<TooDeep> m_deep;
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
    const auto withAttributes = [&](Item &item) {
        if (!node.attributes.empty())
            tree.setAttributes(item, node.attributes);
    };
    std::vector<const Node *> content;
    for (const auto &child : node.children) {
        if (child->kind != NodeKind::Text || !isBlank(child->value))
            content.push_back(child.get());
    }
    const auto isText = [](const Node *child) {
        return child->kind == NodeKind::Text || child->kind == NodeKind::CData;
    };
    if (!content.empty() && std::all_of(content.begin(), content.end(), isText)) {
        std::string value;
        for (const Node *child : content)
            value += child->value;
        withAttributes(add(node.name, std::move(value), NodeKind::Element));
        return;
    }
    Item &item = add(node.name, "", NodeKind::Element);
    withAttributes(item);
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
    if (recover::isBinary(decoded)) {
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
    // Nothing of a list left beside what nested too deep: the file is
    // refused for that, as the strict reader refuses it.
    const bool emptyList = !reader.root
        || std::all_of(reader.root->children.begin(), reader.root->children.end(),
                       [](const auto &child) { return child->kind == NodeKind::Text && isBlank(child->value); });
    if (reader.tooDeep > 0 && (emptyList || !looksLikeList(reader))) {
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
    values.rootAttributes = reader.root->attributes;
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
