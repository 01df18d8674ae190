#include "window/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace pellugo {

namespace {

// The translators this unit installed; the application owns them.
QList<QPointer<QTranslator>> &installed()
{
    static QList<QPointer<QTranslator>> translators;
    return translators;
}

} // namespace

bool useQtTranslations(bool german)
{
    for (const QPointer<QTranslator> &translator : std::as_const(installed())) {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    installed().clear();
    if (!german)
        return false;

    // Where this Qt keeps its translations; Debian's come with the package
    // qt6-translations-l10n.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qtbase" holds the words of the widgets and their dialogs; "qt" is the
    // catalog over it and Qt's other parts, the one some installations ship.
    for (const char *catalog : {"qtbase", "qt"}) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QLocale(QLocale::German), QString::fromLatin1(catalog), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            installed().append(translator);
            return true;
        }
        delete translator;
    }
    return false;
}

} // namespace pellugo
