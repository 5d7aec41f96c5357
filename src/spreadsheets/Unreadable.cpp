#include "Unreadable.h"

#include <QFileInfo>

namespace Unreadable {

namespace {

// A name that starts with Latin letters brings the blank that sets it off from the Chinese before it.
QString formatName(Format format)
{
    switch (format) {
    case Format::Xls:
        return QStringLiteral(" Excel 97-2003 工作簿（.xls）");
    case Format::Xlsx:
        return QStringLiteral(" Excel 工作簿（.xlsx）");
    case Format::Csv:
        return QStringLiteral(" CSV 文件（.csv）");
    case Format::AnyTable:
        break;
    }
    return QStringLiteral("工作簿");
}

} // namespace

QString message(const QString &what, Format format, const QString &reason)
{
    return QStringLiteral("%1不是可读取的%2：%3。").arg(what, formatName(format), reason);
}

QString saveAsXlsxAdvice()
{
    return QStringLiteral("请在 Excel 或 WPS 中打开它，另存为 Excel 工作簿（.xlsx），再选择另存的文件");
}

QString quotedName(const QString &path)
{
    return QStringLiteral("“%1”").arg(QFileInfo(path).fileName());
}

void fail(const QString &path, Format format, const QString &reason)
{
    throw AppError(message(quotedName(path), format, reason));
}

} // namespace Unreadable
