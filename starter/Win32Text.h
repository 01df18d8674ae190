#pragma once
// Between the starter's UTF-8 and the Win32 API's UTF-16.

#include <string>

// wideOf and utf8Of, as the rest of Pellugo's Windows code has them.
#include "document/WindowsText.h"

namespace pellugo {

// The system's words for a Win32 error code, on one line, with the code.
[[nodiscard]] std::string systemMessage(unsigned long error);

} // namespace pellugo
