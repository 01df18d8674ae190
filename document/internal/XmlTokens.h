#pragma once
// XML text split into tokens the way a forgiving reader sees it: start and
// end tags with their attributes, text with its references decoded,
// comments, CDATA sections, processing instructions and document type
// declarations. It knows nothing of launch lists and builds no tree. What it
// had to read otherwise than a parser would comes with each token as a note,
// which the caller keeps or drops with the token.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellugo::xml {

// One thing read otherwise than a parser reads it: where it stands (an
// offset in the text), what was wrong and what was done about it.
struct TokenNote {
    std::size_t offset = 0;
    std::string problem;
    std::string action;
};

struct Token {
    enum class Kind { Text, Comment, CData, Instruction, Doctype, StartTag, EndTag };
    Kind kind = Kind::Text;
    std::size_t start = 0;  // the offset of its first character
    std::size_t end = 0;    // the offset after its last one
    std::string name;       // a tag's element name, an instruction's target
    // Text with its references decoded; a comment's, CDATA section's or
    // instruction's content, with what XML cannot hold there taken out.
    std::string value;
    // A start tag's attributes in the order written, a repeated one each time.
    std::vector<std::pair<std::string, std::string>> attributes;
    bool selfClosing = false;  // a start tag written "<x/>"
    bool backslash = false;    // an end tag written "<\x>"
    // The text ended before the token's closing mark. A tag cut so is left
    // without a note, for the caller to judge, and so is markup cut before
    // it shows what it is ("<", "<!-"): a start tag named by what follows
    // "<". A comment, CDATA section or instruction ends there, with a note.
    bool cut = false;
    std::vector<TokenNote> notes;
};

// Line and column (both from 1, columns counting characters) of offsets in
// UTF-8 text. Fastest when asked in rising order or a short way back.
class TextPlaces {
public:
    explicit TextPlaces(std::string_view text) : m_text(text) {}

    [[nodiscard]] std::pair<std::size_t, std::size_t> at(std::size_t offset);

private:
    std::string_view m_text;
    std::size_t m_offset = 0;
    std::size_t m_line = 1;
    std::size_t m_column = 1;
};

// Reads tokens from the start of `text` to an end the caller sets: the end
// of the text, or a place where the text is known to break off.
class XmlTokenizer {
public:
    explicit XmlTokenizer(std::string_view text);

    // Tokens end at `end` from now on; `whereItEnds` words that place in the
    // notes of what it cuts off ("at the end of the file").
    void setEnd(std::size_t end, std::string whereItEnds);

    // Goes on reading at `offset`, at or after the current one.
    void skipTo(std::size_t offset);

    // The next token before the end, or nothing there.
    [[nodiscard]] std::optional<Token> next();

    [[nodiscard]] std::size_t offset() const { return m_at; }

private:
    void text(Token &token);
    void markup(Token &token);
    void comment(Token &token);
    void cdata(Token &token);
    void doctype(Token &token);
    void instruction(Token &token);
    void startTag(Token &token);
    void attribute(Token &token, std::vector<std::string> &seen, bool &strayNoted);
    void endTag(Token &token, bool backslash);
    std::string name();
    void skipBlanks();
    void keepXmlChars(Token &token, std::size_t offset, std::string &value);
    std::string decodeReferences(Token &token, std::size_t offset, std::string_view raw, bool inAttribute);

    std::string_view m_whole;
    std::string_view m_text;  // m_whole up to the end set
    std::string m_whereItEnds = "at the end of the file";
    std::size_t m_at = 0;
};

// True for the characters XML 1.0 can hold.
[[nodiscard]] bool isXmlChar(char32_t c);

// True for a character a tag's name may start with.
[[nodiscard]] bool isNameStart(char c);

} // namespace pellugo::xml
