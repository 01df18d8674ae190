#pragma once
// Between the core's text and paths (UTF-8, std::filesystem) and Qt's.

#include <filesystem>
#include <string_view>

#include <QString>

namespace pellugo {

// UTF-8 text as Qt holds it.
[[nodiscard]] QString q(std::string_view text);

// A hint, kept with CR LF line breaks, with the plain line feeds tooltips want.
[[nodiscard]] QString hintText(std::string_view text);

// A path Qt gave (a file dialog's, a dropped file's) as the core takes it.
[[nodiscard]] std::filesystem::path hostPath(const QString &path);

// A host path as the window shows it.
[[nodiscard]] QString shown(const std::filesystem::path &path);

} // namespace pellugo
