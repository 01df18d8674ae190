#include "document/PastedBlocks.h"

#include <algorithm>

#include "document/AddonBlocks.h"
#include "document/Load.h"
#include "document/Recover.h"
#include "document/RunValues.h"
#include "document/Text.h"
#include "document/internal/RecoverDecode.h"

namespace pellugo {

namespace {

constexpr std::string_view BlockName = "launch.addon";

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// True when `text` holds `lowerWord` at `at`, in any letter case.
bool wordAt(std::string_view text, std::size_t at, std::string_view lowerWord)
{
    return at + lowerWord.size() <= text.size() && sameName(text.substr(at, lowerWord.size()), lowerWord);
}

// The length of the tag name at `at`: the characters up to a blank, ">" or "/".
std::size_t nameLength(std::string_view text, std::size_t at)
{
    std::size_t end = at;
    while (end < text.size() && !isSpace(text[end]) && text[end] != '>' && text[end] != '/')
        ++end;
    return end - at;
}

// The text as lines of LF, without a byte-order mark: lines are counted in it
// as an editor counts them.
std::string plainLines(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r') {
            plain += '\n';
            if (at + 1 < text.size() && text[at + 1] == '\n')
                ++at;
        } else {
            plain += text[at];
        }
    }
    return plain;
}

class Finder {
public:
    Finder(std::string_view text, Mode mode, PastedBlocks &found) : m_text(text), m_mode(mode), m_found(found) {}

    void run()
    {
        std::size_t open = std::string_view::npos;
        for (std::size_t at = m_text.find('<'); at != std::string_view::npos; at = m_text.find('<', at)) {
            if (m_text.substr(at).starts_with("<!--")) {
                const std::size_t end = m_text.find("-->", at + 4);
                if (end == std::string_view::npos)
                    break;
                at = end + 3;
            } else if (wordAt(m_text, at + 1, BlockName) && nameLength(m_text, at + 1) == BlockName.size()) {
                const std::size_t close = m_text.find('>', at);
                if (open != std::string_view::npos)
                    unclosed(open, at);
                open = std::string_view::npos;
                if (close == std::string_view::npos) {
                    unclosed(at, m_text.size());
                    return;
                }
                // An empty block adds nothing.
                if (m_text[close - 1] != '/')
                    open = at;
                at = close + 1;
            } else if (m_text.substr(at).starts_with("</") && wordAt(m_text, at + 2, BlockName)
                       && nameLength(m_text, at + 2) == BlockName.size()) {
                std::size_t close = at + 2 + BlockName.size();
                while (close < m_text.size() && isSpace(m_text[close]))
                    ++close;
                if (close == m_text.size() || m_text[close] != '>') {
                    ++at;
                    continue;
                }
                // An end tag without a start is a word of the prose.
                if (open != std::string_view::npos)
                    block(open, close + 1);
                open = std::string_view::npos;
                at = close + 1;
            } else {
                ++at;
            }
        }
        if (open != std::string_view::npos)
            unclosed(open, m_text.size());
    }

private:
    // The line of `offset`, counted on from the line last asked for: the
    // blocks are found in text order, so the text is counted through once.
    std::size_t lineAt(std::size_t offset)
    {
        if (offset < m_countedTo) {
            m_countedTo = 0;
            m_linesBefore = 0;
        }
        m_linesBefore += static_cast<std::size_t>(
            std::count(m_text.begin() + static_cast<std::ptrdiff_t>(m_countedTo),
                       m_text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
        m_countedTo = offset;
        return 1 + m_linesBefore;
    }

    // A start tag at `from` whose end tag never comes before `to`: a broken
    // block when an add-on element follows it, else the element's name in a
    // sentence.
    void unclosed(std::size_t from, std::size_t to)
    {
        for (std::size_t at = m_text.find('<', from + 1); at < to; at = m_text.find('<', at + 1)) {
            const std::size_t length = nameLength(m_text, at + 1);
            if (length > 0 && isAddonChildName(m_text.substr(at + 1, length))) {
                m_found.warnings.push_back({PasteWarning::Kind::Unclosed, lineAt(from), {}, {}});
                return;
            }
        }
    }

    // The block from `from` to `to`, end tag included.
    void block(std::size_t from, std::size_t to)
    {
        const std::size_t line = lineAt(from);
        const std::string block =
            "<SimBase.Document>" + std::string(m_text.substr(from, to - from)) + "</SimBase.Document>";
        EntryTree scratch;
        DocumentValues values;
        try {
            (void)loadTreeFromText(scratch, values, block, "pasted text");
        } catch (const LoadError &) {
            // Read again starting on the block's own line, so that the
            // lines the readers name are the text's; only a block that does
            // not read pays for the lines before it.
            const std::string placed = std::string(line - 1, '\n') + block;
            try {
                (void)loadTreeFromText(scratch, values, placed, "pasted text");
            } catch (const LoadError &error) {
                malformed(placed, line, error);
            }
            return;
        }
        const Item &parsed = *scratch.roots().front();
        const bool holdsElements = std::any_of(parsed.children().begin(), parsed.children().end(),
                                               [](const auto &child) { return child->kind() == NodeKind::Element; });
        // "<Launch.Addon>...</Launch.Addon>" in a sentence.
        if (!holdsElements)
            return;
        EntryTree &blocks = m_found.blocks;
        const Item &copy = appendCopy(blocks, nullptr, scratch, parsed);
        m_found.lines.push_back(line);
        std::vector<std::string> foreign;
        for (const auto &child : copy.children()) {
            if (child->kind() != NodeKind::Element)
                continue;
            if (isBooleanName(child->name()) && !child->hasChildren()) {
                const std::string word = lowerAZ(trimmed(blocks.value(*child)));
                if (word == "true" || word == "false")
                    blocks.setValue(*child, std::string(boolWord(word == "true")));
            }
            const AddonElement *element = addonElement(child->name());
            if ((!element || !belongsTo(*element, m_mode))
                && std::find(foreign.begin(), foreign.end(), child->name()) == foreign.end()) {
                foreign.push_back(child->name());
                m_found.warnings.push_back({PasteWarning::Kind::ForeignElement, line, child->name(), {}});
            }
        }
        const std::optional<std::string> path = fieldValue(blocks, copy, AddonField::Path);
        if (!path || path->empty())
            m_found.warnings.push_back({PasteWarning::Kind::NoPath, line, {}, {}});
    }

    // Says where a block that does not read is damaged, as a person
    // repairing it would put it; the block is not guessed at, since a wrong
    // guess would start a program the user did not ask for.
    void malformed(const std::string &wrapped, std::size_t line, const LoadError &error)
    {
        PasteWarning warning{PasteWarning::Kind::Malformed, std::max(line, error.line()), {}, error.reason()};
        EntryTree scratch;
        DocumentValues values;
        try {
            const Recovery recovery = recoverTree(scratch, values, wrapped);
            if (!recovery.repairs.empty()) {
                warning.line = std::max(line, recovery.repairs.front().line);
                warning.reason = recovery.repairs.front().problem;
            }
        } catch (const std::exception &) {
            // The strict reader's words stand.
        }
        m_found.warnings.push_back(std::move(warning));
    }

    static std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && isSpace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isSpace(text.back()))
            text.remove_suffix(1);
        return text;
    }

    std::string_view m_text;
    Mode m_mode;
    PastedBlocks &m_found;
    std::size_t m_countedTo = 0;    // where lineAt counted to
    std::size_t m_linesBefore = 0;  // the line ends before it
};

} // namespace

void findPastedBlocks(std::string_view text, Mode mode, PastedBlocks &found)
{
    const std::string plain = plainLines(text);
    Finder(plain, mode, found).run();
}

std::vector<MergedBlock> mergePastedBlocks(EntryTree &tree, const PastedBlocks &found)
{
    std::vector<MergedBlock> merged;
    for (const BlockMerge &block : mergeBlocks(tree, found.blocks))
        merged.push_back({block.position, fieldValue(tree, *tree.roots()[block.row], AddonField::Name).value_or(""),
                          block.outcome});
    return merged;
}

std::string pastedText(std::string_view bytes)
{
    return recover::decodeList(bytes).text;
}

} // namespace pellugo
