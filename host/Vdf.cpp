/*
 * Turns KeyValues text into a tree of nodes and picks Steam's library folders out of it. A
 * tokenizer walks the text once, dropping blanks, comments and bracketed conditions. The parser
 * takes its tokens in pairs, a key and then a value or an opening brace, and keeps the open blocks
 * on its own stack instead of recursing. Broken input yields no tree rather than a partial one,
 * and the library lookup passes that on.
 */
#include "host/Vdf.h"

#include <algorithm>

#include "document/Text.h"

namespace pellugo {
namespace {

enum class TokenKind { Text, Open, Close, End, Broken };

struct Token {
    TokenKind kind;
    std::string text;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isControl(char c)
{
    // Where plain char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a
    // control byte; the cast keeps such letters legal in bare words.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 || byte == 0x7F) && !isSpace(c);
}

class Tokens {
public:
    explicit Tokens(std::string_view text) : m_text(text)
    {
        // A byte order mark left in place would be read as a bare word, taking the first quoted
        // key as its value.
        if (m_text.starts_with("\xEF\xBB\xBF"))
            m_at = 3;
    }

    Token next()
    {
        for (;;) {
            while (m_at < m_text.size() && isSpace(m_text[m_at]))
                ++m_at;
            if (m_at == m_text.size())
                return {TokenKind::End, {}};
            const std::string_view rest = m_text.substr(m_at);
            if (rest.starts_with("//")) {
                const std::size_t end = rest.find('\n');
                // The line break itself stays for the blank skipping above; a comment on the last
                // line may end with the text.
                m_at = end == std::string_view::npos ? m_text.size() : m_at + end;
                continue;
            }
            if (rest.front() == '[') {
                // A condition on the platform; every platform's keys count.
                const std::size_t end = rest.find_first_of("]\n");
                // The search stops at a line break, so an unclosed "[" breaks the text instead of
                // swallowing later lines. For "[$WIN32]" `end` is 7 and the position moves on by
                // 8.
                if (end == std::string_view::npos || rest[end] != ']')
                    return {TokenKind::Broken, {}};
                m_at += end + 1;
                continue;
            }
            switch (rest.front()) {
            case '{':
                ++m_at;
                return {TokenKind::Open, {}};
            case '}':
                ++m_at;
                return {TokenKind::Close, {}};
            case '"':
                return quoted();
            default:
                return bare();
            }
        }
    }

private:
    Token quoted()
    {
        std::string text;
        for (++m_at; m_at < m_text.size(); ++m_at) {
            const char c = m_text[m_at];
            if (c == '"') {
                ++m_at;
                return {TokenKind::Text, std::move(text)};
            }
            if (c == '\\' && m_at + 1 < m_text.size()) {
                const char escaped = m_text[m_at + 1];
                const char meant = escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
                if (escaped == '\\' || escaped == '"' || escaped == 'n' || escaped == 't') {
                    text += meant;
                    ++m_at;
                    continue;
                }
                // Any other backslash is kept, as in a Windows path
                // written without escapes.
            }
            text += c;
        }
        return {TokenKind::Broken, {}};
    }

    // Stops before a quote or brace without consuming it, so `path{` gives a text and then an
    // opening brace. "//" and "[" inside a word belong to it. next() has already ruled out blanks,
    // quotes and braces at the start, so the word is never empty.
    Token bare()
    {
        const std::size_t start = m_at;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (isSpace(c) || c == '"' || c == '{' || c == '}')
                break;
            if (isControl(c))
                return {TokenKind::Broken, {}};
            ++m_at;
        }
        return {TokenKind::Text, std::string(m_text.substr(start, m_at - start))};
    }

    // Only a view: the parsed text must outlive the tokenizer.
    std::string_view m_text;
    std::size_t m_at = 0;
};

struct OpenBlock {
    std::string key;
    std::vector<VdfNode> children;
};

bool isNumber(std::string_view text)
{
    // The emptiness test is needed because all_of is true for an empty key.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::optional<std::vector<VdfNode>> parseVdf(std::string_view text)
{
    // Checked up front because quoted() accepts control bytes inside a string.
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    Tokens tokens(text);
    // The top level at the bottom, then every block still open.
    std::vector<OpenBlock> open(1);
    for (;;) {
        Token token = tokens.next();
        switch (token.kind) {
        case TokenKind::Broken:
        case TokenKind::Open:
            // An opening brace here has no key before it; a block's own brace is taken together
            // with its key below.
            return std::nullopt;
        case TokenKind::End:
            if (open.size() != 1)
                return std::nullopt;
            return std::move(open.front().children);
        case TokenKind::Close: {
            if (open.size() == 1)
                return std::nullopt;
            // Moved out before the pop destroys it. A block joins its parent only when it closes,
            // which still keeps siblings in file order.
            OpenBlock block = std::move(open.back());
            open.pop_back();
            open.back().children.push_back({std::move(block.key), {}, std::move(block.children), true});
            break;
        }
        case TokenKind::Text: {
            Token value = tokens.next();
            if (value.kind == TokenKind::Text) {
                open.back().children.push_back({std::move(token.text), std::move(value.text), {}, false});
            } else if (value.kind == TokenKind::Open) {
                // `open` also counts the top level: with 64 blocks open its size is 65, so a 65th
                // is refused.
                if (open.size() > MaxVdfDepth)
                    return std::nullopt;
                open.push_back({std::move(token.text), {}});
            } else {
                return std::nullopt;
            }
            break;
        }
        }
    }
}

std::optional<std::vector<std::string>> steamLibraryPaths(std::string_view libraryFoldersText)
{
    const std::optional<std::vector<VdfNode>> top = parseVdf(libraryFoldersText);
    if (!top)
        return std::nullopt;
    std::optional<std::vector<std::string>> paths;
    for (const VdfNode &root : *top) {
        if (!root.isBlock || !sameName(root.key, "libraryfolders"))
            continue;
        // Set at the first matching block, so a block without folders gives an empty list, while a
        // text without the block gives nothing.
        if (!paths)
            paths.emplace();
        // Other keys beside the numbered ones hold statistics.
        for (const VdfNode &library : root.children) {
            if (!isNumber(library.key))
                continue;
            if (!library.isBlock) {
                if (!library.value.empty())
                    paths->push_back(library.value);
                continue;
            }
            for (const VdfNode &field : library.children) {
                if (!field.isBlock && sameName(field.key, "path") && !field.value.empty()) {
                    paths->push_back(field.value);
                    // The first path that isn't empty wins, so a library adds at most one folder.
                    break;
                }
            }
        }
    }
    return paths;
}

} // namespace pellugo
