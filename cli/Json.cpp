/*
 * Turns a sequence of calls into indented JSON text that goes straight to the output, with no
 * document held in memory. Keys, opening brackets and scalars pass through one step that decides
 * on comma, line break and indentation from two pieces of shared state: a stack with one entry per
 * open object or array, and a flag saying that a key still waits for its value. Calls must
 * therefore come in document order, with each begin matched by its end.
 */
#include "cli/Json.h"

#include <cstdio>

#include "document/Utf8.h"

namespace pellugo {

std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            const std::size_t start = at;
            if (decodeUtf8(text, at)) {
                out.append(text.substr(start, at - start));
            } else {
                // Invalid bytes would make the whole document invalid.
                appendUtf8(out, U'\uFFFD');
                // Stepping over one byte keeps the loop moving and lets decoding resume at the
                // byte after it.
                ++at;
            }
            continue;
        }
        ++at;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

void JsonWriter::indent()
{
    m_out << '\n';
    for (std::size_t level = 0; level < m_levels.size(); ++level)
        m_out << "  ";
}

void JsonWriter::beforeValue()
{
    // `key` has already written the separator, so its value stays on the same line.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.empty())
        return;
    if (m_levels.back().members)
        m_out << ',';
    m_levels.back().members = true;
    indent();
}

void JsonWriter::key(std::string_view name)
{
    beforeValue();
    m_out << jsonString(name) << ": ";
    m_afterKey = true;
}

void JsonWriter::open(char bracket)
{
    beforeValue();
    m_out << bracket;
    m_levels.push_back({});
}

void JsonWriter::close(char bracket)
{
    const bool members = m_levels.back().members;
    // Popped before indenting, so the bracket lines up with the line that opened it; an empty
    // level closes at once, as in {}.
    m_levels.pop_back();
    if (members)
        indent();
    m_out << bracket;
    if (m_levels.empty())
        m_out << '\n';
}

void JsonWriter::scalar(std::string_view text)
{
    beforeValue();
    // Nothing is escaped here: `text` must already be valid JSON.
    m_out << text;
    if (m_levels.empty())
        m_out << '\n';
}

void JsonWriter::value(std::string_view text)
{
    scalar(jsonString(text));
}

void JsonWriter::value(bool on)
{
    scalar(on ? "true" : "false");
}

void JsonWriter::value(std::int64_t number)
{
    scalar(std::to_string(number));
}

void JsonWriter::value(std::size_t number)
{
    scalar(std::to_string(number));
}

void JsonWriter::value(const std::optional<std::string> &text)
{
    if (text)
        value(*text);
    else
        null();
}

void JsonWriter::null()
{
    scalar("null");
}

} // namespace pellugo
