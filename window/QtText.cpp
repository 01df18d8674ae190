#include "window/QtText.h"

namespace pellugo {

QString q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString hintText(std::string_view text)
{
    QString hint = q(text);
    hint.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return hint;
}

std::filesystem::path hostPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

QString shown(const std::filesystem::path &path)
{
    return QString::fromStdU16String(path.u16string());
}

} // namespace pellugo
