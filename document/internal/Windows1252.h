#pragma once
// Windows-1252, the code page installers write launch lists in when they do
// not write UTF-8. libxml2 reads it through the document layer's own
// converter, which takes runs of ASCII whole: iconv's, where libxml2 has it,
// converts byte by byte through UCS-4 and took a tenth of reading a list.

namespace pellugo::xml {

// What the bytes 0x80 to 0x9F stand for in Windows-1252; 0 where the code
// page defines nothing. The bytes 0xA0 to 0xFF are Latin-1's.
extern const char16_t Windows1252High[32];

// Converts Windows-1252 to UTF-8 as a libxml2 input converter does: reads
// from `in` (`*inLength` bytes) into `out` (room for `*outLength`), sets both
// lengths to what was used, and returns the bytes written, or -2 at a byte
// the code page does not define (consumed up to it).
int windows1252ToUtf8(unsigned char *out, int *outLength, const unsigned char *in, int *inLength);

// Registers windows1252ToUtf8 with libxml2 under "windows-1252" and "cp1252",
// ahead of iconv's. Call before parsing; once is enough, more is harmless.
void ensureWindows1252Reader();

} // namespace pellugo::xml
