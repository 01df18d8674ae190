#include "document/Recover.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "document/Load.h"
#include "document/Text.h"
#include "document/Utf8.h"
#include "document/Vocabulary.h"
#include "document/internal/FileReader.h"
#include "document/internal/LibXml.h"
#include "document/internal/Windows1252.h"
#include "document/internal/XmlNames.h"

namespace pellugo {

namespace {

namespace fs = std::filesystem;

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

// ---- Decoding -------------------------------------------------------------

struct Decoded {
    std::string text;
    std::vector<Repair> repairs;  // placed by byte offset until the text is known
    std::vector<std::size_t> repairOffsets;
};

void note(Decoded &decoded, std::size_t offset, std::string problem, std::string action)
{
    // One note per kind is enough: a file written in the wrong code page has
    // many such characters.
    for (const Repair &repair : decoded.repairs) {
        if (repair.problem == problem)
            return;
    }
    decoded.repairs.push_back({0, 0, std::move(problem), std::move(action)});
    decoded.repairOffsets.push_back(offset);
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian, Decoded &decoded)
{
    std::string out;
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
                i += 2;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            note(decoded, out.size(), "a broken UTF-16 character stands here", "replaced it by \"\xEF\xBF\xBD\"");
            appendUtf8(out, 0xFFFD);
            continue;
        }
        appendUtf8(out, u);
    }
    return out;
}

// UTF-8, with each byte that starts no valid sequence read as Windows-1252.
std::string utf8WithFallback(std::string_view bytes, Decoded &decoded)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t start = at;
        if (const std::optional<char32_t> c = decodeUtf8(bytes, at)) {
            out.append(bytes.substr(start, at - start));
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        const char32_t c = byte >= 0x80 && byte < 0xA0 ? xml::Windows1252High[byte - 0x80] : byte;
        note(decoded, out.size(), "characters that are not UTF-8 start here", "read them as Windows-1252");
        appendUtf8(out, c ? c : 0xFFFD);
    }
    return out;
}

// The encoding the declaration names, if any.
std::optional<std::string> declaredEncoding(std::string_view bytes)
{
    if (!bytes.starts_with("<?xml"))
        return std::nullopt;
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    const std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t i = declaration.find_first_of("\"'", at);
    if (i == std::string_view::npos)
        return std::nullopt;
    const char quote = declaration[i++];
    const std::size_t end = declaration.find(quote, i);
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::string(declaration.substr(i, end - i));
}

// Converts through libxml2's converter for `encoding`; nothing when there is
// none. A byte sequence the encoding does not define becomes U+FFFD.
std::optional<std::string> convertWith(const std::string &encoding, std::string_view bytes, Decoded &decoded)
{
    xml::ensureWindows1252Reader();
    xmlCharEncodingHandler *handler = xmlFindCharEncodingHandler(encoding.c_str());
    if (!handler)
        return std::nullopt;
    const auto closeHandler = [](xmlCharEncodingHandler *h) { xmlCharEncCloseFunc(h); };
    const std::unique_ptr<xmlCharEncodingHandler, decltype(closeHandler)> owned(handler, closeHandler);
    const xml::LibXmlPtr<xmlBuffer> in(xmlBufferCreate());
    const xml::LibXmlPtr<xmlBuffer> out(xmlBufferCreate());
    if (!in || !out)
        throw std::bad_alloc();
    std::string text;
    constexpr std::size_t Piece = 64 * 1024;
    for (std::size_t at = 0; at < bytes.size() || xmlBufferLength(in.get()) > 0;) {
        if (at < bytes.size() && xmlBufferLength(in.get()) < static_cast<int>(Piece)) {
            const std::size_t length = std::min(Piece, bytes.size() - at);
            if (xmlBufferAdd(in.get(), reinterpret_cast<const xmlChar *>(bytes.data() + at), static_cast<int>(length)) != 0)
                throw std::bad_alloc();
            at += length;
        }
        const int before = xmlBufferLength(in.get());
        const int result = xmlCharEncInFunc(handler, out.get(), in.get());
        text.append(reinterpret_cast<const char *>(xmlBufferContent(out.get())),
                    static_cast<std::size_t>(xmlBufferLength(out.get())));
        xmlBufferEmpty(out.get());
        if (result == -2 || (result < 0 && xmlBufferLength(in.get()) == before)) {
            // A byte the encoding does not define: skip it.
            note(decoded, text.size(), "bytes that " + encoding + " does not define start here", "replaced them by \"\xEF\xBF\xBD\"");
            appendUtf8(text, 0xFFFD);
            xmlBufferShrink(in.get(), 1);
        } else if (xmlBufferLength(in.get()) == before && at >= bytes.size()) {
            // An incomplete sequence at the very end.
            note(decoded, text.size(), "bytes that " + encoding + " does not define start here", "replaced them by \"\xEF\xBF\xBD\"");
            appendUtf8(text, 0xFFFD);
            break;
        }
    }
    return text;
}

// Line ends as every XML reader passes them on: CR LF and a lone CR become
// LF. The places of the repairs noted so far move with the text.
void normalizeLineEnds(Decoded &decoded)
{
    std::string &text = decoded.text;
    std::vector<std::size_t> dropped;  // offsets in the old text of the CRs taken out
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            text[out++] = '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                dropped.push_back(i);
                ++i;
            }
        } else {
            text[out++] = text[i];
        }
    }
    text.resize(out);
    for (std::size_t &offset : decoded.repairOffsets)
        offset -= static_cast<std::size_t>(std::lower_bound(dropped.begin(), dropped.end(), offset) - dropped.begin());
}

Decoded decodeText(std::string_view bytes)
{
    Decoded decoded;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        decoded.text = utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE', decoded);
        return decoded;
    }
    if (bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '\0') {
        decoded.text = utf16ToUtf8(bytes, false, decoded);
        return decoded;
    }
    if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] == '<') {
        decoded.text = utf16ToUtf8(bytes, true, decoded);
        return decoded;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        decoded.text = utf8WithFallback(bytes.substr(3), decoded);
        return decoded;
    }
    const std::optional<std::string> encoding = declaredEncoding(bytes);
    const std::string lower = encoding ? lowerAZ(*encoding) : std::string("utf-8");
    if (lower != "utf-8" && lower != "utf8") {
        if (std::optional<std::string> text = convertWith(*encoding, bytes, decoded)) {
            decoded.text = std::move(*text);
            return decoded;
        }
        note(decoded, 0, "the encoding " + inQuotes(*encoding) + " is unknown", "read the file as UTF-8");
    }
    decoded.text = utf8WithFallback(bytes, decoded);
    return decoded;
}

Decoded decode(std::string_view bytes)
{
    Decoded decoded = decodeText(bytes);
    normalizeLineEnds(decoded);
    return decoded;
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

// Turns byte offsets in the decoded text into lines and columns.
class Places {
public:
    explicit Places(std::string_view text) : m_text(text) {}

    std::pair<std::size_t, std::size_t> at(std::size_t offset)
    {
        if (offset < m_offset) {
            m_offset = 0;
            m_line = 1;
            m_column = 1;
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

private:
    std::string_view m_text;
    std::size_t m_offset = 0;
    std::size_t m_line = 1;
    std::size_t m_column = 1;
};

bool isNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || c == ':' || u >= 0x80;
}

class Reader {
public:
    explicit Reader(const Decoded &decoded) : m_text(decoded.text), m_places(decoded.text)
    {
        for (std::size_t i = 0; i < decoded.repairs.size(); ++i)
            repairAt(decoded.repairOffsets[i], decoded.repairs[i].problem, decoded.repairs[i].action);
    }

    std::vector<Repair> repairs;
    std::vector<std::unique_ptr<Node>> beforeRoot;
    std::unique_ptr<Node> root;
    std::vector<std::unique_ptr<Node>> afterRoot;
    bool rootImplied = false;
    bool tooDeep = false;

    void read()
    {
        for (m_at = 0; m_at < m_text.size() && !tooDeep;) {
            if (m_text[m_at] == '<')
                markup();
            else
                text();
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

    // ---- Tokens ----
    void text()
    {
        const std::size_t start = m_at;
        const std::size_t end = std::min(m_text.find('<', m_at), m_text.size());
        const std::size_t marker = m_text.substr(start, end - start).find("]]>");
        if (marker != std::string_view::npos)
            repairAt(start + marker, "the text holds \"]]>\", which may only end a CDATA section", "kept it as text");
        m_at = end;
        addText(start, decodeReferences(start, m_text.substr(start, end - start)));
    }

    void markup()
    {
        const std::size_t start = m_at;
        const std::string_view rest = m_text.substr(m_at);
        if (rest.starts_with("<!--"))
            return comment(start);
        if (rest.starts_with("<![CDATA["))
            return cdata(start);
        if (rest.starts_with("<!DOCTYPE") || rest.starts_with("<!doctype"))
            return doctype();
        if (rest.starts_with("<?"))
            return instruction(start);
        if (rest.starts_with("</"))
            return endTag(start, 2, false);
        if (rest.starts_with("<\\") && rest.size() > 2 && isNameStart(rest[2]))
            return endTag(start, 2, true);
        if (rest.size() > 1 && isNameStart(rest[1]))
            return startTag(start);
        // A "<" that starts no markup is text, as the user meant it.
        repairAt(start, "a \"<\" starts no tag", "kept it as text");
        ++m_at;
        addText(start, "<");
    }

    void comment(std::size_t start)
    {
        const std::size_t content = start + 4;
        const std::size_t proper = m_text.find("-->", content);
        const std::size_t bang = m_text.find("--!>", content);
        std::string value;
        if (bang != std::string_view::npos && (proper == std::string_view::npos || bang < proper)) {
            value = std::string(m_text.substr(content, bang - content));
            m_at = bang + 4;
            repairAt(start, "the comment starting here ends with \"--!>\"", "ended it with \"-->\"");
        } else if (proper != std::string_view::npos) {
            value = std::string(m_text.substr(content, proper - content));
            m_at = proper + 3;
        } else {
            value = std::string(m_text.substr(content));
            m_at = m_text.size();
            repairAt(start, "the comment starting here is never closed", "ended it at the end of the file");
        }
        // What a comment cannot hold is spaced out, so that it can be saved.
        bool changed = false;
        for (std::size_t dash = value.find("--"); dash != std::string::npos; dash = value.find("--", dash)) {
            value.insert(dash + 1, " ");
            changed = true;
        }
        if (!value.empty() && value.back() == '-') {
            value += ' ';
            changed = true;
        }
        if (changed)
            repairAt(start, "the comment starting here holds \"--\", which a comment cannot", "wrote it as \"- -\"");
        keepXmlChars(start, value);
        addOther(start, NodeKind::Comment, "#comment", std::move(value));
    }

    // Drops the characters XML cannot hold from raw content (comments, CDATA,
    // instructions), so that it can be saved.
    void keepXmlChars(std::size_t start, std::string &value)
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
        if (dropped) {
            repairAt(start, "a character XML cannot hold stands here", "dropped it");
            value = std::move(kept);
        }
    }

    void cdata(std::size_t start)
    {
        const std::size_t content = start + 9;
        const std::size_t end = m_text.find("]]>", content);
        std::string value;
        if (end == std::string_view::npos) {
            value = std::string(m_text.substr(content));
            m_at = m_text.size();
            repairAt(start, "the CDATA section starting here is never closed", "ended it at the end of the file");
        } else {
            value = std::string(m_text.substr(content, end - content));
            m_at = end + 3;
        }
        keepXmlChars(start, value);
        addOther(start, NodeKind::CData, "#cdata-section", std::move(value));
    }

    void doctype()
    {
        if (root)
            repairAt(m_at, "a document type declaration stands inside the list", "dropped it");
        // Skipped whole, its internal subset included: no entity it declares
        // is ever expanded.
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
        m_at = std::min(m_at + 1, m_text.size());
    }

    void instruction(std::size_t start)
    {
        const std::size_t end = m_text.find("?>", start + 2);
        const std::size_t stop = end == std::string_view::npos ? m_text.size() : end;
        const std::string_view inside = m_text.substr(start + 2, stop - start - 2);
        m_at = end == std::string_view::npos ? m_text.size() : end + 2;
        const std::size_t nameEnd = std::min(inside.find_first_of(" \t\r\n"), inside.size());
        const std::string target(inside.substr(0, nameEnd));
        if (sameName(target, "xml")) {
            if (start != 0)
                repairAt(start, "a second XML declaration stands here", "dropped it");
            return;
        }
        if (!xml::isValidName(target)) {
            repairAt(start, "a processing instruction without a valid name stands here", "kept it as a comment");
            std::string value(inside);
            for (std::size_t dash = value.find("--"); dash != std::string::npos; dash = value.find("--", dash))
                value.insert(dash + 1, " ");
            if (!value.empty() && value.back() == '-')
                value += ' ';
            keepXmlChars(start, value);
            addOther(start, NodeKind::Comment, "#comment", std::move(value));
            return;
        }
        if (end == std::string_view::npos)
            repairAt(start, "the processing instruction starting here is never closed", "ended it at the end of the file");
        std::string_view data = inside.substr(nameEnd);
        data.remove_prefix(std::min(data.find_first_not_of(" \t\r\n"), data.size()));
        std::string value(data);
        keepXmlChars(start, value);
        addOther(start, NodeKind::ProcessingInstruction, target, std::move(value));
    }

    // Reads a name at m_at; empty when none is there.
    std::string name()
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

    void skipBlanks()
    {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }

    void startTag(std::size_t start)
    {
        m_at = start + 1;
        const std::string element = name();
        if (!xml::isValidName(element)) {
            repairAt(start, "a \"<\" starts no tag", "kept it as text");
            m_at = start + 1;
            addText(start, "<");
            return;
        }
        auto node = std::make_unique<Node>();
        node->name = element;
        std::tie(node->line, node->column) = m_places.at(start);
        bool empty = false;
        bool closed = false;
        Attributes attributes{start, element, {}, false, false};
        while (m_at < m_text.size()) {
            const std::size_t before = m_at;
            skipBlanks();
            if (m_at >= m_text.size())
                break;
            const char c = m_text[m_at];
            if (m_at == before && c != '>' && c != '/' && c != '<' && !attributes.seen.empty()
                && !attributes.noBlankNoted) {
                attributes.noBlankNoted = true;
                repairAt(m_at, "no blank stands between the attributes of " + tag(element), "read them apart");
            }
            if (c == '>') {
                ++m_at;
                closed = true;
                break;
            }
            if (c == '/' && m_text.substr(m_at).starts_with("/>")) {
                m_at += 2;
                empty = closed = true;
                break;
            }
            if (c == '<')
                break;
            attribute(*node, attributes);
        }
        if (!closed)
            repairAt(start, "the tag " + tag(element) + " is not closed with \">\"", "closed it");
        openElement(start, std::move(node), empty);
    }

    // What one tag's attributes have shown so far.
    struct Attributes {
        std::size_t tagStart;
        std::string element;
        std::vector<std::string> seen;
        bool noBlankNoted = false;
        bool strayNoted = false;
    };

    void attribute(Node &node, Attributes &attributes)
    {
        const std::size_t start = m_at;
        const std::string attributeName = name();
        skipBlanks();
        if (attributeName.empty() || m_at >= m_text.size() || m_text[m_at] != '=') {
            // Not an attribute: skip one character and look again.
            if (!attributes.strayNoted) {
                attributes.strayNoted = true;
                repairAt(start, "the tag " + tag(attributes.element) + " holds text that is no attribute",
                         "dropped it");
            }
            if (m_at == start)
                ++m_at;
            return;
        }
        if (std::find(attributes.seen.begin(), attributes.seen.end(), attributeName) != attributes.seen.end())
            repairAt(start, "the attribute " + attributeName + " is given twice", "kept the last");
        attributes.seen.push_back(attributeName);
        ++m_at;
        skipBlanks();
        std::string value;
        if (m_at < m_text.size() && (m_text[m_at] == '"' || m_text[m_at] == '\'')) {
            const char quote = m_text[m_at++];
            const std::size_t end = std::min(m_text.find(quote, m_at), m_text.size());
            const std::string_view raw = m_text.substr(m_at, end - m_at);
            if (raw.find('<') != std::string_view::npos)
                repairAt(m_at, "the value of the attribute " + attributeName + " holds \"<\"", "kept it");
            value = decodeReferences(m_at, raw, true);
            m_at = std::min(end + 1, m_text.size());
        } else {
            const std::size_t valueStart = m_at;
            while (m_at < m_text.size() && !std::isspace(static_cast<unsigned char>(m_text[m_at]))
                   && m_text[m_at] != '>' && m_text[m_at] != '/')
                ++m_at;
            value = decodeReferences(valueStart, m_text.substr(valueStart, m_at - valueStart), true);
            repairAt(start, "the attribute " + attributeName + " has no quotes", "read its value as \"" + value + "\"");
        }
        if (attributeName == "Type")
            node.type = value;
        else if (attributeName == "version")
            node.version = value;
    }

    void endTag(std::size_t start, std::size_t skip, bool backslash)
    {
        m_at = start + skip;
        const std::string element = name();
        skipBlanks();
        if (m_at < m_text.size() && m_text[m_at] == '>')
            ++m_at;
        else
            repairAt(start, "the closing tag </" + element + "> is not closed with \">\"", "closed it");
        if (backslash)
            repairAt(start, "the closing tag <\\" + element + "> is written with a backslash", "read it as </" + element
                                + ">");
        closeElement(start, element);
    }

    // Character and entity references in text, as a parser decodes them.
    // One that names no character stays as it was written. In an attribute,
    // tabs and line ends read as blanks, as a parser reads them.
    std::string decodeReferences(std::size_t offset, std::string_view raw, bool inAttribute = false)
    {
        std::string out;
        out.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size();) {
            const char c = raw[i];
            if (c != '&') {
                const std::size_t start = i;
                if (const std::optional<char32_t> code = decodeUtf8(raw, i); code && isXmlChar(*code)) {
                    if (inAttribute && (*code == '\t' || *code == '\n'))
                        out += ' ';
                    else
                        out.append(raw.substr(start, i - start));
                } else {
                    if (!code)
                        ++i;
                    repairAt(offset + start, "a character XML cannot hold stands here", "dropped it");
                }
                continue;
            }
            const std::size_t end = raw.find(';', i);
            const std::string_view reference =
                end == std::string_view::npos ? std::string_view() : raw.substr(i + 1, end - i - 1);
            if (const std::optional<std::string> decoded = referenced(reference)) {
                out += *decoded;
                i = end + 1;
                continue;
            }
            if (!reference.empty() && reference.size() < 64 && reference.find_first_of(" \t\r\n<&") == std::string_view::npos)
                repairAt(offset + i, "the reference \"&" + std::string(reference) + ";\" names no character",
                         "kept it as text");
            else
                repairAt(offset + i, "an \"&\" starts no reference", "kept it as text");
            out += '&';
            ++i;
        }
        return out;
    }

    static bool isXmlChar(char32_t c)
    {
        return c >= 0x20 ? c != 0xFFFE && c != 0xFFFF : c == '\t' || c == '\n' || c == '\r';
    }

    static std::optional<std::string> referenced(std::string_view reference)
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
    Places m_places;
    std::size_t m_at = 0;
    std::vector<Node *> m_open;
    std::size_t m_rootEndLine = 0;
    bool m_reopened = false;
};

// ---- Into the entry tree ----------------------------------------------------

// The same rules as the strict reader: an element whose only content is one
// text becomes an item with that value; blank text between elements is
// layout and goes.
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
    if (content.size() == 1 && content.front()->kind == NodeKind::Text) {
        add(node.name, content.front()->value, NodeKind::Element);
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

bool isBinary(std::string_view text)
{
    std::size_t controls = 0;
    for (const char c : text) {
        if (c == '\0')
            return true;
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r')
            ++controls;
    }
    // A stray control character in a list is damage; many are no list.
    return controls * 20 > text.size();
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
    // A system that crashed while the list was written often leaves zero
    // bytes at its end; the entries before them are the user's.
    const std::size_t zeros = bytes.size() - (bytes.find_last_not_of('\0') + 1);
    const bool zerosAtEnd = zeros > 0 && zeros < bytes.size() && !bytes.starts_with("\xFF\xFE")
        && !bytes.starts_with("\xFE\xFF") && !(bytes.size() > 1 && (bytes[0] == '\0' || bytes[1] == '\0'));
    if (zerosAtEnd)
        bytes.remove_suffix(zeros);
    Decoded decoded = decode(bytes);
    if (zerosAtEnd) {
        decoded.repairs.push_back({0, 0, "the file ends in " + std::to_string(zeros) + " zero bytes", "dropped them"});
        decoded.repairOffsets.push_back(decoded.text.size());
    }
    if (isBlank(decoded.text)) {
        recovery.noList = Recovery::NoList::Blanks;
        recovery.nothingFound = "the file holds only blanks";
        return recovery;
    }
    if (isBinary(decoded.text)) {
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
