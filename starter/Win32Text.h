#pragma once
// Between the starter's UTF-8 and the Win32 API's UTF-16.

#include <string>
#include <string_view>

namespace pellugo {

[[nodiscard]] std::wstring wideOf(std::string_view text);
[[nodiscard]] std::string utf8Of(std::wstring_view text);
// The system's words for a Win32 error code, on one line, with the code.
[[nodiscard]] std::string systemMessage(unsigned long error);

} // namespace pellugo
