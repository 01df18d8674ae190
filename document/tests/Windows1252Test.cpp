// The document layer's own Windows-1252 reader, which libxml2 uses ahead of
// iconv's: it must read every byte as the system's converter does, in pieces
// of any size.

#include <gtest/gtest.h>

#include <string>

#include "document/internal/LibXml.h"
#include "document/internal/Windows1252.h"

namespace pellugo {
namespace {

// Converts `bytes` with our reader, `room` output bytes at a time (at least
// 3, the longest character); a byte the code page does not define becomes "?".
std::string convert(const std::string &bytes, int room)
{
    std::string text;
    std::size_t at = 0;
    while (at < bytes.size()) {
        unsigned char out[16];
        int outLength = room;
        int inLength = static_cast<int>(bytes.size() - at);
        const int result = xml::windows1252ToUtf8(out, &outLength, reinterpret_cast<const unsigned char *>(bytes.data() + at),
                                                  &inLength);
        text.append(reinterpret_cast<const char *>(out), static_cast<std::size_t>(outLength));
        at += static_cast<std::size_t>(inLength);
        if (inLength == 0 && result != -2) {
            ADD_FAILURE() << "no progress with room for " << room << " bytes";
            break;
        }
        if (result == -2) {
            text += '?';
            ++at;
        } else {
            EXPECT_GE(result, 0);
        }
    }
    return text;
}

TEST(Windows1252, EveryByteReadsAsTheSystemsConverterReadsIt)
{
    xml::ensureWindows1252Reader();
    // The system's converter by a name of its own: under "windows-1252"
    // libxml2 now finds ours. A libxml2 without iconv (the Windows build)
    // has no converter to compare with.
    xmlCharEncodingHandler *system = xmlFindCharEncodingHandler("MS-ANSI");
    if (!system)
        GTEST_SKIP() << "no converter of the system's for Windows-1252";
    ASSERT_EQ(std::string(system->name), "MS-ANSI") << "the system's converter, not ours";
    for (int byte = 1; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        const xml::LibXmlPtr<xmlBuffer> in(xmlBufferCreate());
        const xml::LibXmlPtr<xmlBuffer> out(xmlBufferCreate());
        xmlBufferAdd(in.get(), reinterpret_cast<const xmlChar *>(one.data()), 1);
        const int result = xmlCharEncInFunc(system, out.get(), in.get());
        const std::string expected =
            result < 0 ? "?" : std::string(reinterpret_cast<const char *>(xmlBufferContent(out.get())),
                                           static_cast<std::size_t>(xmlBufferLength(out.get())));
        EXPECT_EQ(convert(one, 16), expected) << "byte " << byte;
    }
    xmlCharEncCloseFunc(system);
}

TEST(Windows1252, PiecesEndOnlyBetweenCharacters)
{
    // Long enough for the runs of ASCII taken eight bytes at a time.
    const std::string bytes = "Caf\xE9 \x80\x99 \x81! Program Files (x86)\xE9";
    for (int room : {3, 4, 5, 8, 9, 16})
        EXPECT_EQ(convert(bytes, room), "Caf\u00E9 \u20AC\u2122 ?! Program Files (x86)\u00E9") << "room " << room;
}

} // namespace
} // namespace pellugo
