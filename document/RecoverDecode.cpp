#include "document/internal/RecoverDecode.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>

#include "document/Text.h"
#include "document/Utf8.h"
#include "document/internal/LibXml.h"
#include "document/internal/Windows1252.h"

namespace pellugo::recover {

namespace {

std::string inQuotes(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

void note(DecodedText &decoded, std::size_t offset, std::string problem, std::string action)
{
    // One note per kind is enough: a file written in the wrong code page has
    // many such characters.
    for (const DecodeNote &known : decoded.notes) {
        if (known.problem == problem)
            return;
    }
    decoded.notes.push_back({offset, std::move(problem), std::move(action)});
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian, DecodedText &decoded)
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
std::string utf8WithFallback(std::string_view bytes, DecodedText &decoded)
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
std::optional<std::string> convertWith(const std::string &encoding, std::string_view bytes, DecodedText &decoded)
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
void normalizeLineEnds(DecodedText &decoded)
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
    for (DecodeNote &note : decoded.notes)
        note.offset -= static_cast<std::size_t>(std::lower_bound(dropped.begin(), dropped.end(), note.offset) - dropped.begin());
}

// The text of `bytes`; `unitBytes` becomes the number of bytes a character
// U+0000 takes in them.
DecodedText decodeText(std::string_view bytes, std::size_t &unitBytes)
{
    DecodedText decoded;
    unitBytes = 2;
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
    unitBytes = 1;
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

// Finds the runs of zero bytes in the text: those at its end go, with a
// note; those elsewhere long enough to be lost sectors stay in the text, so
// that everything after them keeps its line and column, and are listed for
// the reader. A text of nothing but zero bytes keeps them all: it is no list.
void findZeroRuns(DecodedText &decoded, std::size_t unitBytes)
{
    std::string &text = decoded.text;
    const std::size_t last = text.find_last_not_of('\0');
    if (last == std::string::npos)
        return;
    if (const std::size_t zeros = text.size() - (last + 1); zeros > 0) {
        text.resize(last + 1);
        decoded.notes.push_back({text.size(), "the file ends in " + std::to_string(zeros * unitBytes) + " zero bytes",
                                 "dropped them"});
    }
    for (std::size_t at = text.find('\0'); at != std::string::npos;) {
        const std::size_t end = std::min(text.find_first_not_of('\0', at), text.size());
        if ((end - at) * unitBytes >= MinZeroRun)
            decoded.zeroRuns.push_back({at, end - at, (end - at) * unitBytes});
        at = text.find('\0', end);
    }
}

} // namespace

DecodedText decodeList(std::string_view bytes)
{
    std::size_t unitBytes = 1;
    DecodedText decoded = decodeText(bytes, unitBytes);
    normalizeLineEnds(decoded);
    findZeroRuns(decoded, unitBytes);
    return decoded;
}

bool isBinary(const DecodedText &decoded)
{
    std::size_t controls = 0;
    std::size_t length = 0;
    auto run = decoded.zeroRuns.begin();
    for (std::size_t at = 0; at < decoded.text.size(); ++at) {
        if (run != decoded.zeroRuns.end() && at == run->offset) {
            at += run->length - 1;
            ++run;
            continue;
        }
        ++length;
        // A few zero bytes are as any other stray control character: the
        // reader drops them and keeps what is around them.
        const char c = decoded.text[at];
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r')
            ++controls;
    }
    // A stray control character in a list is damage; many are no list.
    return controls * 20 > length;
}

} // namespace pellugo::recover
