#include "document/internal/XmlTokens.h"

#include <algorithm>
#include <cctype>

#include "document/Text.h"
#include "document/Utf8.h"
#include "document/internal/XmlNames.h"

namespace pellugo::xml {

namespace {

std::string tag(std::string_view name)
{
    return "<" + std::string(name) + ">";
}

void note(Token &token, std::size_t offset, std::string problem, std::string action)
{
    token.notes.push_back({offset, std::move(problem), std::move(action)});
}

// The character a predefined entity or a character reference names.
std::optional<std::string> referenced(std::string_view reference)
{
    if (reference == "lt")
        return "<";
    if (reference == "gt")
        return ">";
    if (reference == "amp")
        return "&";
    if (reference == "quot")
        return "\"";
    if (reference == "apos")
        return "'";
    if (reference.size() < 2 || reference[0] != '#')
        return std::nullopt;
    const bool hex = reference[1] == 'x';
    const std::string_view digits = reference.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    char32_t code = 0;
    for (const char d : digits) {
        const int value = d >= '0' && d <= '9' ? d - '0'
            : hex && d >= 'a' && d <= 'f'      ? d - 'a' + 10
            : hex && d >= 'A' && d <= 'F'      ? d - 'A' + 10
                                               : -1;
        if (value < 0)
            return std::nullopt;
        code = code * (hex ? 16 : 10) + static_cast<char32_t>(value);
    }
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || !isXmlChar(code))
        return std::nullopt;
    std::string out;
    appendUtf8(out, code);
    return out;
}

// Drops the characters XML cannot hold; true when there were any.
bool dropNonXmlChars(std::string &value)
{
    std::string kept;
    bool dropped = false;
    for (std::size_t i = 0; i < value.size();) {
        const std::size_t from = i;
        const std::optional<char32_t> code = decodeUtf8(value, i);
        if (!code)
            ++i;
        if (code && isXmlChar(*code))
            kept.append(value, from, i - from);
        else
            dropped = true;
    }
    if (dropped)
        value = std::move(kept);
    return dropped;
}

void noteDropped(Token &token, std::size_t offset)
{
    note(token, offset, "a character XML cannot hold stands here", "dropped it");
}

// What a comment cannot hold is spaced out, so that it can be saved: "--"
// becomes "- -", and a "-" at its end gets a blank after it. True when
// something changed.
bool spaceOutDashes(std::string &value)
{
    bool changed = false;
    for (std::size_t dash = value.find("--"); dash != std::string::npos; dash = value.find("--", dash)) {
        value.insert(dash + 1, " ");
        changed = true;
    }
    if (!value.empty() && value.back() == '-') {
        value += ' ';
        changed = true;
    }
    return changed;
}

} // namespace

bool isXmlChar(char32_t c)
{
    return c >= 0x20 ? c != 0xFFFE && c != 0xFFFF : c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || c == ':' || u >= 0x80;
}

std::pair<std::size_t, std::size_t> TextPlaces::at(std::size_t offset)
{
    const auto characters = [](std::string_view text) {
        return static_cast<std::size_t>(std::count_if(
            text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    };
    if (offset < m_offset) {
        // Back: the lines crossed are counted down, and the column is
        // counted again from the start of its line.
        const std::string_view back = m_text.substr(offset, m_offset - offset);
        const auto crossed = static_cast<std::size_t>(std::count(back.begin(), back.end(), '\n'));
        if (crossed == 0) {
            m_column -= characters(back);
        } else {
            m_line -= crossed;
            const std::size_t lineEnd = offset == 0 ? std::string_view::npos : m_text.rfind('\n', offset - 1);
            const std::size_t lineStart = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
            m_column = 1 + characters(m_text.substr(lineStart, offset - lineStart));
        }
        m_offset = offset;
    }
    for (; m_offset < offset && m_offset < m_text.size(); ++m_offset) {
        const auto c = static_cast<unsigned char>(m_text[m_offset]);
        if (c == '\n') {
            ++m_line;
            m_column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++m_column;
        }
    }
    return {m_line, m_column};
}

XmlTokenizer::XmlTokenizer(std::string_view text) : m_whole(text), m_text(text) {}

void XmlTokenizer::setEnd(std::size_t end, std::string whereItEnds)
{
    m_text = m_whole.substr(0, std::min(end, m_whole.size()));
    m_whereItEnds = std::move(whereItEnds);
}

void XmlTokenizer::skipTo(std::size_t offset)
{
    m_at = std::max(m_at, std::min(offset, m_whole.size()));
}

std::optional<Token> XmlTokenizer::next()
{
    if (m_at >= m_text.size())
        return std::nullopt;
    Token token;
    token.start = m_at;
    if (m_text[m_at] == '<')
        markup(token);
    else
        text(token);
    token.end = m_at;
    return token;
}

void XmlTokenizer::text(Token &token)
{
    const std::size_t start = m_at;
    const std::size_t end = std::min(m_text.find('<', m_at), m_text.size());
    const std::size_t marker = m_text.substr(start, end - start).find("]]>");
    if (marker != std::string_view::npos)
        note(token, start + marker, "the text holds \"]]>\", which may only end a CDATA section", "kept it as text");
    m_at = end;
    token.kind = Token::Kind::Text;
    token.value = decodeReferences(token, start, m_text.substr(start, end - start), false);
}

void XmlTokenizer::markup(Token &token)
{
    const std::size_t start = m_at;
    const std::string_view rest = m_text.substr(m_at);
    if (rest.starts_with("<!--"))
        return comment(token);
    if (rest.starts_with("<![CDATA["))
        return cdata(token);
    if (rest.starts_with("<!DOCTYPE") || rest.starts_with("<!doctype"))
        return doctype(token);
    if (rest.starts_with("<?"))
        return instruction(token);
    if (rest.starts_with("</"))
        return endTag(token, false);
    if (rest.starts_with("<\\") && rest.size() > 2 && isNameStart(rest[2]))
        return endTag(token, true);
    if (rest.size() > 1 && isNameStart(rest[1]))
        return startTag(token);
    if (rest == "<" || std::string_view("<!--").starts_with(rest) || std::string_view("<![CDATA[").starts_with(rest)
        || std::string_view("<!DOCTYPE").starts_with(rest)) {
        // Markup the text breaks off in before it shows what it is.
        m_at = m_text.size();
        token.kind = Token::Kind::StartTag;
        token.name = std::string(rest.substr(1));
        token.cut = true;
        return;
    }
    // A "<" that starts no markup is text, as the user meant it.
    note(token, start, "a \"<\" starts no tag", "kept it as text");
    ++m_at;
    token.kind = Token::Kind::Text;
    token.value = "<";
}

void XmlTokenizer::comment(Token &token)
{
    const std::size_t start = m_at;
    const std::size_t content = start + 4;
    const std::size_t proper = m_text.find("-->", content);
    const std::size_t bang = m_text.find("--!>", content);
    std::string value;
    if (bang != std::string_view::npos && (proper == std::string_view::npos || bang < proper)) {
        value = std::string(m_text.substr(content, bang - content));
        m_at = bang + 4;
        note(token, start, "the comment starting here ends with \"--!>\"", "ended it with \"-->\"");
    } else if (proper != std::string_view::npos) {
        value = std::string(m_text.substr(content, proper - content));
        m_at = proper + 3;
    } else {
        value = std::string(m_text.substr(content));
        m_at = m_text.size();
        token.cut = true;
        note(token, start, "the comment starting here is never closed", "ended it " + m_whereItEnds);
    }
    // Characters dropped first: dropping one between two dashes makes "--".
    const bool dropped = dropNonXmlChars(value);
    if (spaceOutDashes(value))
        note(token, start, "the comment starting here holds \"--\", which a comment cannot", "wrote it as \"- -\"");
    if (dropped)
        noteDropped(token, start);
    token.kind = Token::Kind::Comment;
    token.name = "#comment";
    token.value = std::move(value);
}

// Drops the characters XML cannot hold from raw content (comments, CDATA,
// instructions), so that it can be saved.
void XmlTokenizer::keepXmlChars(Token &token, std::size_t offset, std::string &value)
{
    if (dropNonXmlChars(value))
        noteDropped(token, offset);
}

void XmlTokenizer::cdata(Token &token)
{
    const std::size_t start = m_at;
    const std::size_t content = start + 9;
    const std::size_t end = m_text.find("]]>", content);
    std::string value;
    if (end == std::string_view::npos) {
        value = std::string(m_text.substr(content));
        m_at = m_text.size();
        token.cut = true;
        note(token, start, "the CDATA section starting here is never closed", "ended it " + m_whereItEnds);
    } else {
        value = std::string(m_text.substr(content, end - content));
        m_at = end + 3;
    }
    keepXmlChars(token, start, value);
    token.kind = Token::Kind::CData;
    token.name = "#cdata-section";
    token.value = std::move(value);
}

void XmlTokenizer::doctype(Token &token)
{
    token.kind = Token::Kind::Doctype;
    // Skipped whole, its internal subset included: no entity it declares is
    // ever expanded.
    int depth = 0;
    for (++m_at; m_at < m_text.size(); ++m_at) {
        const char c = m_text[m_at];
        if (c == '[')
            ++depth;
        else if (c == ']')
            --depth;
        else if (c == '>' && depth <= 0)
            break;
    }
    token.cut = m_at >= m_text.size();
    m_at = std::min(m_at + 1, m_text.size());
}

void XmlTokenizer::instruction(Token &token)
{
    const std::size_t start = m_at;
    const std::size_t end = m_text.find("?>", start + 2);
    const std::size_t stop = end == std::string_view::npos ? m_text.size() : end;
    const std::string_view inside = m_text.substr(start + 2, stop - start - 2);
    m_at = end == std::string_view::npos ? m_text.size() : end + 2;
    token.cut = end == std::string_view::npos;
    const std::size_t nameEnd = std::min(inside.find_first_of(" \t\r\n"), inside.size());
    const std::string target(inside.substr(0, nameEnd));
    token.kind = Token::Kind::Instruction;
    token.name = target;
    if (sameName(target, "xml"))
        return;  // a declaration: what it holds was read with the bytes
    if (!xml::isValidName(target)) {
        note(token, start, "a processing instruction without a valid name stands here", "kept it as a comment");
        std::string value(inside);
        const bool dropped = dropNonXmlChars(value);
        spaceOutDashes(value);
        if (dropped)
            noteDropped(token, start);
        token.kind = Token::Kind::Comment;
        token.name = "#comment";
        token.value = std::move(value);
        return;
    }
    if (token.cut)
        note(token, start, "the processing instruction starting here is never closed", "ended it " + m_whereItEnds);
    std::string_view data = inside.substr(nameEnd);
    data.remove_prefix(std::min(data.find_first_not_of(" \t\r\n"), data.size()));
    std::string value(data);
    keepXmlChars(token, start, value);
    token.value = std::move(value);
}

// Reads a name at m_at; empty when none is there.
std::string XmlTokenizer::name()
{
    const std::size_t start = m_at;
    while (m_at < m_text.size()) {
        const auto c = static_cast<unsigned char>(m_text[m_at]);
        if (std::isspace(c) || c == '>' || c == '/' || c == '<' || c == '=' || c == '"' || c == '\'')
            break;
        ++m_at;
    }
    return std::string(m_text.substr(start, m_at - start));
}

void XmlTokenizer::skipBlanks()
{
    while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
        ++m_at;
}

void XmlTokenizer::startTag(Token &token)
{
    const std::size_t start = m_at;
    m_at = start + 1;
    const std::string element = name();
    if (!xml::isValidName(element)) {
        note(token, start, "a \"<\" starts no tag", "kept it as text");
        m_at = start + 1;
        token.kind = Token::Kind::Text;
        token.value = "<";
        return;
    }
    token.kind = Token::Kind::StartTag;
    token.name = element;
    bool closed = false;
    std::vector<std::string> seen;
    bool noBlankNoted = false;
    bool strayNoted = false;
    while (m_at < m_text.size()) {
        const std::size_t before = m_at;
        skipBlanks();
        if (m_at >= m_text.size())
            break;
        const char c = m_text[m_at];
        if (m_at == before && c != '>' && c != '/' && c != '<' && !seen.empty() && !noBlankNoted) {
            noBlankNoted = true;
            note(token, m_at, "no blank stands between the attributes of " + tag(element), "read them apart");
        }
        if (c == '>') {
            ++m_at;
            closed = true;
            break;
        }
        if (c == '/' && m_text.substr(m_at).starts_with("/>")) {
            m_at += 2;
            token.selfClosing = closed = true;
            break;
        }
        if (c == '<')
            break;
        attribute(token, seen, strayNoted);
    }
    if (closed)
        return;
    if (m_at >= m_text.size())
        token.cut = true;
    else
        note(token, start, "the tag " + tag(element) + " is not closed with \">\"", "closed it");
}

void XmlTokenizer::attribute(Token &token, std::vector<std::string> &seen, bool &strayNoted)
{
    const std::size_t start = m_at;
    const std::string attributeName = name();
    skipBlanks();
    if (attributeName.empty() || m_at >= m_text.size() || m_text[m_at] != '=') {
        // Not an attribute: skip one character and look again.
        if (!strayNoted) {
            strayNoted = true;
            note(token, start, "the tag " + tag(token.name) + " holds text that is no attribute", "dropped it");
        }
        if (m_at == start)
            ++m_at;
        return;
    }
    if (std::find(seen.begin(), seen.end(), attributeName) != seen.end())
        note(token, start, "the attribute " + attributeName + " is given twice", "kept the last");
    seen.push_back(attributeName);
    ++m_at;
    skipBlanks();
    std::string value;
    if (m_at < m_text.size() && (m_text[m_at] == '"' || m_text[m_at] == '\'')) {
        const char quote = m_text[m_at++];
        const std::size_t end = std::min(m_text.find(quote, m_at), m_text.size());
        const std::string_view raw = m_text.substr(m_at, end - m_at);
        if (raw.find('<') != std::string_view::npos)
            note(token, m_at, "the value of the attribute " + attributeName + " holds \"<\"", "kept it");
        value = decodeReferences(token, m_at, raw, true);
        m_at = std::min(end + 1, m_text.size());
    } else {
        const std::size_t valueStart = m_at;
        while (m_at < m_text.size() && !std::isspace(static_cast<unsigned char>(m_text[m_at])) && m_text[m_at] != '>'
               && m_text[m_at] != '/')
            ++m_at;
        value = decodeReferences(token, valueStart, m_text.substr(valueStart, m_at - valueStart), true);
        note(token, start, "the attribute " + attributeName + " has no quotes", "read its value as \"" + value + "\"");
    }
    token.attributes.emplace_back(attributeName, std::move(value));
}

void XmlTokenizer::endTag(Token &token, bool backslash)
{
    const std::size_t start = m_at;
    m_at = start + 2;
    token.kind = Token::Kind::EndTag;
    token.backslash = backslash;
    token.name = name();
    skipBlanks();
    if (m_at < m_text.size() && m_text[m_at] == '>')
        ++m_at;
    else if (m_at >= m_text.size())
        token.cut = true;
    else
        note(token, start, "the closing tag </" + token.name + "> is not closed with \">\"", "closed it");
    if (backslash)
        note(token, start, "the closing tag <\\" + token.name + "> is written with a backslash",
             "read it as </" + token.name + ">");
}

// Character and entity references in text, as a parser decodes them. One
// that names no character stays as it was written. In an attribute, tabs and
// line ends read as blanks, as a parser reads them.
std::string XmlTokenizer::decodeReferences(Token &token, std::size_t offset, std::string_view raw, bool inAttribute)
{
    std::string out;
    out.reserve(raw.size());
    // A run of characters XML cannot hold (a few zero bytes, say) is said
    // once, where it starts.
    std::size_t dropStart = 0, dropped = 0;
    bool droppedZeros = true;
    const auto sayDropped = [&] {
        if (dropped == 0)
            return;
        if (dropped == 1 && !droppedZeros)
            note(token, offset + dropStart, "a character XML cannot hold stands here", "dropped it");
        else if (dropped == 1)
            note(token, offset + dropStart, "a zero byte stands here", "dropped it");
        else
            note(token, offset + dropStart,
                 std::to_string(dropped) + (droppedZeros ? " zero bytes stand here" : " characters XML cannot hold stand here"),
                 "dropped them");
        dropped = 0;
        droppedZeros = true;
    };
    for (std::size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c != '&') {
            const std::size_t start = i;
            if (const std::optional<char32_t> code = decodeUtf8(raw, i); code && isXmlChar(*code)) {
                sayDropped();
                if (inAttribute && (*code == '\t' || *code == '\n'))
                    out += ' ';
                else
                    out.append(raw.substr(start, i - start));
            } else {
                if (!code)
                    ++i;
                if (dropped == 0)
                    dropStart = start;
                ++dropped;
                droppedZeros = droppedZeros && code == U'\0';
            }
            continue;
        }
        sayDropped();
        const std::size_t end = raw.find(';', i);
        const std::string_view reference =
            end == std::string_view::npos ? std::string_view() : raw.substr(i + 1, end - i - 1);
        if (const std::optional<std::string> decoded = referenced(reference)) {
            out += *decoded;
            i = end + 1;
            continue;
        }
        if (!reference.empty() && reference.size() < 64 && reference.find_first_of(" \t\r\n<&") == std::string_view::npos)
            note(token, offset + i, "the reference \"&" + std::string(reference) + ";\" names no character",
                 "kept it as text");
        else
            note(token, offset + i, "an \"&\" starts no reference", "kept it as text");
        out += '&';
        ++i;
    }
    sayDropped();
    return out;
}

} // namespace pellugo::xml
