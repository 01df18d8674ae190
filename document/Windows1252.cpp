#include "document/internal/Windows1252.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#include "document/internal/LibXml.h"

namespace pellugo::xml {

const char16_t Windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

int windows1252ToUtf8(unsigned char *out, int *outLength, const unsigned char *in, int *inLength)
{
    int read = 0;
    int written = 0;
    int result = 0;
    while (read < *inLength) {
        // Lists are mostly ASCII, which stays as it is: eight bytes at a time.
        while (read + 8 <= *inLength && written + 8 <= *outLength) {
            std::uint64_t eight;
            std::memcpy(&eight, in + read, 8);
            if (eight & 0x8080808080808080ULL)
                break;
            std::memcpy(out + written, &eight, 8);
            read += 8;
            written += 8;
        }
        if (read == *inLength)
            break;
        const unsigned char byte = in[read];
        const char32_t code = byte >= 0x80 && byte < 0xA0 ? Windows1252High[byte - 0x80] : byte;
        if (code == 0 && byte != 0) {
            result = -2;
            break;
        }
        const int size = code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
        if (written + size > *outLength)
            break;
        if (size == 1) {
            out[written] = static_cast<unsigned char>(code);
        } else if (size == 2) {
            out[written] = static_cast<unsigned char>(0xC0 | (code >> 6));
            out[written + 1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        } else {
            out[written] = static_cast<unsigned char>(0xE0 | (code >> 12));
            out[written + 1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
            out[written + 2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        }
        written += size;
        ++read;
    }
    *inLength = read;
    *outLength = written;
    return result == 0 ? written : result;
}

void ensureWindows1252Reader()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        // Registered ahead of iconv's, which reads the same characters
        // several times slower. libxml2 keeps the handler for the rest of
        // the program.
        (void)xmlNewCharEncodingHandler("windows-1252", windows1252ToUtf8, nullptr);
        xmlAddEncodingAlias("windows-1252", "cp1252");
    });
}

} // namespace pellugo::xml
