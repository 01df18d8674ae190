/*
 * Reads the text registry files of a Wine prefix and answers key and value lookups from them.
 * Parsing only indexes the text: parseText notes for each key path the byte ranges of its
 * sections, and findValue decodes the value lines in those ranges on every lookup. WineRegistry
 * loads a hive on the first get() that needs it and hands it to a WineKeyChain, which walks from
 * key to key and steps into Wow6432Node for a redirected 32-bit view. A chain keeps a plain
 * reference to its hive, so the hive must outlive it.
 */
#include "host/WineRegistry.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "document/Text.h"
#include "document/Utf8.h"

namespace pellugo {
namespace {

constexpr std::string_view Header = "WINE REGISTRY Version 2";

// The lines are views into `text`, which must outlive them. "a\n\nb\n" gives "a", "" and "b":
// blank lines are kept, but a final newline adds no empty line after it.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimLeft(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view trimRight(std::string_view text)
{
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The value of one hex digit, or -1 for any other character, so callers test for >= 0 both to find
// digits and to stop at the first character that is none.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// UTF-16 to UTF-8, up to the first NUL. A surrogate pair becomes one
// character; a lone surrogate becomes U+FFFD.
std::string utf8UpToNul(std::u16string_view units)
{
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit == 0)
            break;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00
            && units[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The casts to char32_t keep
            // the arithmetic unsigned and wide enough for the shift.
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            // The low half has been used up here; read again, it would add a U+FFFD after the
            // character.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

// Wine writes plain ASCII and escapes everything else, but a hand-edited
// file may hold UTF-8; a byte that starts no valid sequence stands for
// itself (Latin-1).
char32_t nextCharacter(std::string_view text, std::size_t &pos)
{
    // `pos` must be below text.size(). The cast keeps bytes from 0x80 up from turning negative
    // where char is signed, which would fail every range test below.
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t code = 0;
    // C0 and C1 are left out because they could only start an overlong form of an ASCII character.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    }
    // Length 0 covers plain ASCII as well as bytes that cannot lead a sequence. A sequence cut off
    // by the end of the text also falls back to its lead byte alone.
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return lead;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        // Only the lead byte is consumed, so the byte that broke the sequence is looked at again.
        // A closing quote or a backslash there keeps its meaning instead of being swallowed.
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return lead;
        }
        // Each further byte adds six bits: C3 A9 starts with 3 and gives (3 << 6) | 0x29 = 0xE9.
        code = (code << 6) | (next & 0x3F);
    }
    pos += length;
    return code;
}

void appendUtf16(std::u16string &out, char32_t code)
{
    // Characters above U+FFFF need two units: 0x1F600 less 0x10000 is 0xF600, whose upper bits
    // give D83D and lower ten bits DE00. utf8UpToNul joins them again.
    if (code >= 0x10000) {
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
        out += static_cast<char16_t>(code);
    }
}

// Reads escaped text from `line` at `pos` up to the unescaped `endChar` and
// moves `pos` past it; nothing when `endChar` never comes.
std::optional<std::u16string> parseEscaped(std::string_view line, std::size_t &pos, char endChar)
{
    std::u16string out;
    while (pos < line.size() && line[pos] != endChar) {
        if (line[pos] != '\\') {
            appendUtf16(out, nextCharacter(line, pos));
            continue;
        }
        // A backslash as the last character of the line escapes nothing, and the end character can
        // no longer come.
        if (++pos == line.size())
            return std::nullopt;
        const char c = line[pos++];
        switch (c) {
        case 'a': out += u'\a'; break;
        case 'b': out += u'\b'; break;
        case 'e': out += u'\x1b'; break;
        case 'f': out += u'\f'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'v': out += u'\v'; break;
        case 'x': {
            // Takes at most four hex digits, so the value fits one UTF-16 unit. A character beyond
            // U+FFFF can come as two such escapes, \xd83d\xde00, which utf8UpToNul joins. Without
            // any digit the x stands for itself.
            unsigned value = 0;
            int digits = 0;
            for (; digits < 4 && pos < line.size() && hexValue(line[pos]) >= 0; ++digits)
                value = value * 16 + static_cast<unsigned>(hexValue(line[pos++]));
            out += digits == 0 ? u'x' : static_cast<char16_t>(value);
            break;
        }
        default:
            if (c >= '0' && c <= '7') {
                // One to three octal digits: \101 is (1 * 8 + 0) * 8 + 1 = 65, an "A". The
                // largest, \777, is 511 and fits one unit.
                unsigned value = static_cast<unsigned>(c - '0');
                for (int digits = 1; digits < 3 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7';
                     ++digits)
                    value = value * 8 + static_cast<unsigned>(line[pos++] - '0');
                out += static_cast<char16_t>(value);
            } else {
                // \\ \" \[ \] and any other character stand for themselves.
                --pos;
                // With `pos` back on the character after the backslash, a UTF-8 sequence there is
                // read whole and not just its first byte.
                appendUtf16(out, nextCharacter(line, pos));
            }
        }
    }
    // The loop stops either at the end character or at the end of the line; only the first makes a
    // complete text.
    if (pos == line.size())
        return std::nullopt;
    ++pos;
    return out;
}

// The same as UTF-8, up to the first NUL. Wine writes most names and texts
// as plain ASCII with at most a doubled backslash or an escaped quote or
// bracket; those are taken as they stand, the rest through the full decoder.
std::optional<std::string> parseEscapedUtf8(std::string_view line, std::size_t &pos, char endChar)
{
    std::string out;
    // `at` runs ahead while `pos` stays put until the end character is found, so that the full
    // decoder below can start over from the same place.
    for (std::size_t at = pos; at < line.size(); ++at) {
        char c = line[at];
        if (c == endChar) {
            pos = at + 1;
            return out;
        }
        if (c == '\\') {
            // A backslash at the end of the line yields a NUL here, which is none of the four
            // simple escapes, and so goes to the full decoder, which refuses it.
            const char next = at + 1 < line.size() ? line[at + 1] : '\0';
            if (next != '\\' && next != '"' && next != '[' && next != ']')
                break;
            c = next;
            // Skips the escaped character, so an escaped quote or bracket is never taken for
            // `endChar`.
            ++at;
        } else if (c == '\0' || static_cast<unsigned char>(c) >= 0x80) {
            break;
        }
        out += c;
    }
    // Reached on the first character the loop does not handle, or when the line ended without
    // `endChar`. What `out` gathered is dropped and the text is decoded again from `pos`. A NUL
    // cuts the result short, but `pos` still moves past the end character, so the rest of the line
    // can be read.
    const std::optional<std::u16string> units = parseEscaped(line, pos, endChar);
    if (!units)
        return std::nullopt;
    return utf8UpToNul(*units);
}

// A key's path as the hive keeps it: lower-cased, joined by single
// backslashes, empty names dropped.
std::string keyPathOf(std::string_view path)
{
    std::string key;
    key.reserve(path.size());
    bool separate = false;
    for (const char c : path) {
        if (c == '\\') {
            // The separator is held back until another name follows, and none is noted before the
            // first name. So "\Software\\Wine\" becomes "software\wine", with nothing left over at
            // either end.
            separate = !key.empty();
            continue;
        }
        if (separate)
            key += '\\';
        separate = false;
        // Only A to Z change; bytes of UTF-8 sequences pass through untouched. Stored paths and
        // looked-up paths both go through this function, so they compare byte by byte.
        key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return key;
}

// Key names of a path, lower-cased, empty names dropped.
std::vector<std::string> splitKeyPath(std::string_view path)
{
    std::vector<std::string> names;
    while (!path.empty()) {
        const std::size_t end = path.find('\\');
        if (end != 0)
            names.push_back(lowerAZ(path.substr(0, end)));
        if (end == std::string_view::npos)
            break;
        path.remove_prefix(end + 1);
    }
    return names;
}

// Joins the first `count` names, which must not be more than `names` holds. A count of 0 gives the
// empty path, which stands for the root.
std::string joinKeyPath(const std::vector<std::string> &names, std::size_t count)
{
    std::string path;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            path += '\\';
        path += names[i];
    }
    return path;
}

// "N):" after "str(" or "hex(": the type number in hex.
std::optional<std::uint32_t> parseTypeNumber(std::string_view &data)
{
    std::uint32_t type = 0;
    std::size_t pos = 0;
    // Eight hex digits fill 32 bits exactly, so the type cannot overflow. With a ninth digit the
    // "):" test below fails, and `data` is left as it was.
    for (; pos < data.size() && pos < 8 && hexValue(data[pos]) >= 0; ++pos)
        type = type * 16 + static_cast<std::uint32_t>(hexValue(data[pos]));
    if (pos == 0 || data.substr(pos, 2) != "):")
        return std::nullopt;
    data.remove_prefix(pos + 2);
    return type;
}

// Comma-separated hex bytes; a line ending in "\" continues on the next.
std::optional<std::vector<unsigned char>> parseHexBytes(std::string_view data,
                                                        const std::vector<std::string_view> &lines,
                                                        std::size_t &lineIndex)
{
    std::vector<unsigned char> bytes;
    // One round per line of data. On success `lineIndex` is left on the last line used, so the
    // caller's loop goes on with the line after the value.
    for (;;) {
        std::size_t pos = 0;
        while (pos < data.size() && hexValue(data[pos]) >= 0) {
            unsigned value = 0;
            for (; pos < data.size() && hexValue(data[pos]) >= 0; ++pos) {
                value = value * 16 + static_cast<unsigned>(hexValue(data[pos]));
                // Tested after every digit, so a long run of digits is refused well before `value`
                // could overflow. "041" passes as 0x41, while "100" is refused.
                if (value > 0xFF)
                    return std::nullopt;
            }
            bytes.push_back(static_cast<unsigned char>(value));
            while (pos < data.size() && isBlank(data[pos]))
                ++pos;
            if (pos < data.size() && data[pos] == ',')
                ++pos;
            while (pos < data.size() && isBlank(data[pos]))
                ++pos;
        }
        if (pos == data.size())
            return bytes;
        // Besides the end of the data, only a backslash followed by nothing but blanks may stop
        // the bytes, and it needs a next line. `lines` holds a single section, so a value cannot
        // run on into the next one.
        if (data[pos] != '\\' || !trimRight(data.substr(pos + 1)).empty() || lineIndex + 1 >= lines.size())
            return std::nullopt;
        data = trimLeft(lines[++lineIndex]);
    }
}

std::optional<RegistryHive::Value> parseData(std::string_view data, const std::vector<std::string_view> &lines,
                                             std::size_t &lineIndex)
{
    RegistryHive::Value value;
    // Set once a quoted text is recognised; each branch that sets it leaves `data` starting at the
    // opening quote, which is why decoding starts at position 1.
    std::optional<std::uint32_t> stringType;
    if (data.starts_with('"')) {
        stringType = RegistryHive::TypeString;
    } else if (data.starts_with("str:\"")) {
        stringType = RegistryHive::TypeString;
        data.remove_prefix(4);
    } else if (data.starts_with("str(")) {
        data.remove_prefix(4);
        stringType = parseTypeNumber(data);
        if (!stringType || !data.starts_with('"'))
            return std::nullopt;
    }
    if (stringType) {
        std::size_t pos = 1;
        std::optional<std::string> text = parseEscapedUtf8(data, pos, '"');
        if (!text)
            return std::nullopt;
        value.type = *stringType;
        value.text = std::move(*text);
        return value;
    }

    if (data.starts_with("dword:")) {
        data.remove_prefix(6);
        std::size_t digits = 0;
        while (digits < data.size() && hexValue(data[digits]) >= 0)
            ++digits;
        // The digits are checked but the number is not kept, since Value carries text only. A
        // malformed dword still counts as unreadable and so does not replace an earlier value of
        // the same name.
        if (digits == 0 || digits > 8 || !trimRight(data.substr(digits)).empty())
            return std::nullopt;
        value.type = RegistryHive::TypeDword;
        return value;
    }

    if (data.starts_with("hex:")) {
        value.type = RegistryHive::TypeBinary;
        data.remove_prefix(4);
    } else if (data.starts_with("hex(")) {
        data.remove_prefix(4);
        const std::optional<std::uint32_t> type = parseTypeNumber(data);
        if (!type)
            return std::nullopt;
        value.type = *type;
    } else {
        return std::nullopt;
    }
    const std::optional<std::vector<unsigned char>> bytes = parseHexBytes(data, lines, lineIndex);
    if (!bytes)
        return std::nullopt;
    // A string Wine could not write as text (no final NUL) comes as hex: UTF-16LE.
    if (value.type == RegistryHive::TypeString || value.type == RegistryHive::TypeExpandString) {
        std::u16string units;
        // Two bytes make one unit, low byte first: 41 00 is 0x0041, an "A". An odd byte at the end
        // is dropped.
        for (std::size_t i = 0; i + 1 < bytes->size(); i += 2)
            units += static_cast<char16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8));
        value.text = utf8UpToNul(units);
    }
    return value;
}

} // namespace

RegistryHive RegistryHive::parse(std::string_view fileText)
{
    // The hive needs a text of its own, because values are decoded from it long after the caller's
    // view may be gone.
    return parseText(std::string(fileText));
}

RegistryHive RegistryHive::parseText(std::string text)
{
    RegistryHive hive;
    // Views `text` and is valid only until the move at the end of this function. The sections are
    // kept as offsets and not as views because moving a short string can move its characters.
    const std::string_view all = text;
    const auto lineEnd = [&](std::size_t begin) {
        const std::size_t end = all.find('\n', begin);
        return end == std::string_view::npos ? all.size() : end;
    };
    const auto lineAt = [&](std::size_t begin, std::size_t end) {
        std::string_view line = all.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    };
    std::size_t begin = 0;
    std::size_t end = lineEnd(0);
    if (all.empty() || trimRight(lineAt(0, end)) != Header)
        return hive;

    std::vector<Lines> *key = nullptr;  // the section the value lines belong to
    Lines section;
    // `end` is the newline that closes the line just read, or the size of the text after the last
    // line, which ends the loop. The first round starts on the line after the header.
    while (end < all.size()) {
        begin = end + 1;
        end = lineEnd(begin);
        const std::string_view line = trimLeft(lineAt(begin, end));
        if (line.starts_with("#arch=")) {
            hive.m_win64 = trimRight(line.substr(6)) == "win64";
        } else if (line.starts_with('[')) {
            // The open section ends where this section line starts. It has to be stored before
            // `key` is pointed at the next one. A key with several sections in the file collects
            // several ranges.
            if (key) {
                section.end = begin;
                key->push_back(section);
            }
            std::size_t pos = 1;
            const std::optional<std::string> path = parseEscapedUtf8(line, pos, ']');
            // Values below a broken section line must not land in the key before it.
            key = path ? &hive.addKey(keyPathOf(*path)) : nullptr;
            // A last line without a newline has `end` at the size of the text; one more would be
            // past it, and the substr in findValue would throw.
            section.begin = std::min(end + 1, all.size());
        }
    }
    if (key) {
        section.end = all.size();
        key->push_back(section);
    }
    hive.m_text = std::move(text);
    return hive;
}

RegistryHive RegistryHive::load(const std::filesystem::path &file)
{
    // A pipe or a device at a registry file's name would be waited on.
    std::error_code error;
    // With an error_code a missing or unreachable file gives false here instead of an exception.
    if (!std::filesystem::is_regular_file(file, error))
        return {};
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    std::string text;
    char piece[64 * 1024];
    // The last read usually comes up short and sets the fail state, yet its bytes count, hence the
    // gcount() test. The read after that delivers nothing and ends the loop.
    while (in.read(piece, sizeof piece) || in.gcount() > 0)
        text.append(piece, static_cast<std::size_t>(in.gcount()));
    return parseText(std::move(text));
}

// Returns the section list of `path`, creating it when new. For "software\wine\drives" it first
// adds "software" and "software\wine" with no sections, so that hasKey finds them. `path` must
// come from keyPathOf.
std::vector<RegistryHive::Lines> &RegistryHive::addKey(std::string path)
{
    // The keys above a section exist even without sections of their own;
    // most of them are known already.
    for (std::size_t end = path.find('\\'); end != std::string::npos; end = path.find('\\', end + 1)) {
        const std::string_view above = std::string_view(path).substr(0, end);
        if (!m_keys.contains(above))
            m_keys.emplace(std::string(above), std::vector<Lines>());
    }
    // A key already present, from an earlier section or as the parent of one, keeps the sections
    // it has.
    return m_keys[std::move(path)];
}

bool RegistryHive::hasKey(std::string_view path) const
{
    const std::string key = keyPathOf(path);
    // The empty path is the root, which exists even in a hive without any keys.
    return key.empty() || m_keys.contains(key);
}

std::optional<RegistryHive::Value> RegistryHive::findValue(std::string_view path, std::string_view name) const
{
    const auto key = m_keys.find(keyPathOf(path));
    if (key == m_keys.end())
        return std::nullopt;
    const std::string wanted = lowerAZ(name);
    std::optional<Value> found;
    for (const Lines &section : key->second) {
        const std::vector<std::string_view> lines =
            splitLines(std::string_view(m_text).substr(section.begin, section.end - section.begin));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string_view line = trimLeft(lines[i]);
            // Value lines start with a quoted name or with @ for the default value. Comments,
            // blank lines and Wine's # lines are passed over.
            if (line.empty() || (line[0] != '"' && line[0] != '@'))
                continue;
            // Just past the @ or the opening quote. For @ the name stays empty, which matches a
            // lookup of "".
            std::size_t pos = 1;
            std::string valueName;
            if (line[0] == '"') {
                std::optional<std::string> escaped = parseEscapedUtf8(line, pos, '"');
                if (!escaped)
                    continue;
                valueName = std::move(*escaped);
            }
            if (pos >= line.size() || line[pos] != '=')
                continue;
            const std::string_view data = line.substr(pos + 1);
            if (lowerAZ(valueName) == wanted) {
                // Later lines overwrite earlier ones, but only when they can be read. parseData
                // also moves `i` over the lines a hex value continues on.
                if (std::optional<Value> value = parseData(data, lines, i))
                    found = std::move(value);
            } else if (data.starts_with("hex")) {
                // Read only to step over the lines it continues on.
                (void)parseData(data, lines, i);
            }
        }
    }
    return found;
}

namespace {

class WineKeyChain final : public RegistryKeyChain {
public:
    WineKeyChain(const RegistryHive &hive, bool redirect32) : m_hive(hive), m_redirect32(redirect32) {}

    // Steps down from the current key along `name`, which may hold several names. When the
    // resulting key does not exist the chain stays where it was, and the next call starts from
    // there again.
    void openKey(std::string_view name) override
    {
        std::vector<std::string> candidate = m_path;
        for (std::string &next : splitKeyPath(name))
            candidate.push_back(std::move(next));
        // What a 32-bit program sees of HKEY_LOCAL_MACHINE\Software on a
        // 64-bit system lies below Software\Wow6432Node.
        if (m_redirect32 && !candidate.empty() && candidate[0] == "software"
            && (candidate.size() == 1 || candidate[1] != "wow6432node"))
            candidate.insert(candidate.begin() + 1, "wow6432node");
        // In a redirected view "software\x" has become "software\wow6432node\x" by now. As m_path
        // keeps the inserted name, later steps find it in second place and do not add it again.
        // The comparison with lower-case names works because splitKeyPath lower-cases them.
        const std::string path = joinKeyPath(candidate, candidate.size());
        if (!m_hive.hasKey(path))
            return;
        m_path = std::move(candidate);
        m_opened = true;
    }

    [[nodiscard]] bool hasValue(std::string_view name) const override { return find(name).has_value(); }

    [[nodiscard]] std::string readText(std::string_view name) const override
    {
        const std::optional<RegistryHive::Value> value = find(name);
        if (!value)
            throw RegistryError(missingValueMessage(name));
        // A missing value and one of another type raise different messages; hasValue is true for
        // both string and other types.
        if ((value->type != RegistryHive::TypeString && value->type != RegistryHive::TypeExpandString))
            throw RegistryError(wrongTypeMessage(name));
        return value->text;
    }

private:
    [[nodiscard]] std::optional<RegistryHive::Value> find(std::string_view name) const
    {
        // An empty m_path alone would name the root key, so this flag tells a chain that has
        // opened nothing from one that stands at the root.
        if (!m_opened)
            return std::nullopt;
        return m_hive.findValue(joinKeyPath(m_path, m_path.size()), name);
    }

    const RegistryHive &m_hive;
    const bool m_redirect32;
    std::vector<std::string> m_path;
    bool m_opened = false;
};

} // namespace

WineRegistry::Hive::Hive(std::filesystem::path file, std::shared_ptr<const RegistryHive> hive)
    : m_file(std::move(file)), m_hive(std::move(hive))
{
    // Uses up the once flag, so that get() returns the given hive and does not replace it by
    // loading m_file.
    if (m_hive)
        std::call_once(m_read, [] {});
}

const RegistryHive &WineRegistry::Hive::get() const
{
    // Threads that arrive during the first load wait for it and then share its result. If the load
    // throws, the flag stays unset and the next call tries again. m_hive does not change
    // afterwards, so the returned reference lasts as long as this object.
    std::call_once(m_read, [this] { m_hive = std::make_shared<const RegistryHive>(RegistryHive::load(m_file)); });
    return *m_hive;
}

WineRegistry::WineRegistry(const std::filesystem::path &prefix, std::shared_ptr<const RegistryHive> currentUser)
    : m_currentUser(prefix / "user.reg", std::move(currentUser)), m_localMachine(prefix / "system.reg", nullptr)
{
}

WineRegistry::WineRegistry(RegistryHive currentUser, RegistryHive localMachine)
    : WineRegistry(std::make_shared<const RegistryHive>(std::move(currentUser)),
                   std::make_shared<const RegistryHive>(std::move(localMachine)))
{
}

// There are no files behind these hives. A null pointer leaves an empty path to load, which is no
// regular file, so that hive holds no keys.
WineRegistry::WineRegistry(std::shared_ptr<const RegistryHive> currentUser,
                           std::shared_ptr<const RegistryHive> localMachine)
    : m_currentUser({}, std::move(currentUser)), m_localMachine({}, std::move(localMachine))
{
}

std::unique_ptr<RegistryKeyChain> WineRegistry::chain(RootKey root, RegistryView view) const
{
    // The user's hive is never redirected, and asking for it does not read system.reg.
    if (root == RootKey::CurrentUser)
        return std::make_unique<WineKeyChain>(m_currentUser.get(), false);
    return std::make_unique<WineKeyChain>(m_localMachine.get(), view == RegistryView::Bits32 && hasSeparate32BitView());
}

// The answer stands in system.reg, so the first call reads that file.
bool WineRegistry::hasSeparate32BitView() const
{
    return m_localMachine.get().is64Bit();
}

} // namespace pellugo
