#pragma once
// Qt's own words in the interface's language: the standard buttons of the
// message and question boxes, the file dialog, the line edits' menus. They
// come from the translations Qt ships, not from our texts.

namespace pellugo {

// Installs Qt's German translations on the application when `german`, and
// takes them away otherwise: without any, Qt speaks English. Where Qt's
// translations are not installed its words stay English and nothing else
// changes. Returns whether German ones are in use.
bool useQtTranslations(bool german);

} // namespace pellugo
