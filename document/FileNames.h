#pragma once
// How the file system compares file names: each system's answer in its own
// file.

namespace pellugo {

// True where "EXE.XML.unreadable" and "exe.xml.unreadable" name one file
// (Windows); false where they are two (Linux).
[[nodiscard]] bool fileNamesIgnoreCase();

} // namespace pellugo
