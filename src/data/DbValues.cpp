#include "DbValues.h"

#include "AppError.h"

#include <QRegularExpression>

namespace DbValues {

QDate zeroDate()
{
    return QDate(1899, 12, 30);
}

QString toText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    return value.toString();
}

int toInt(const QVariant &value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok) {
        const double real = value.toDouble(&ok);
        if (ok)
            return int(real);
        throw DbError(QStringLiteral("Type mismatch: '%1' is not a number").arg(value.toString()));
    }
    return number;
}

QDate toDate(const QVariant &value)
{
    if (value.isNull())
        return zeroDate();
    const QString text = value.toString();
    if (text.isEmpty())
        return zeroDate();
    const QDate date = parseDate(text);
    if (!date.isValid())
        throw DbError(QStringLiteral("Type mismatch: '%1' is not a date").arg(text));
    return date;
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate parseDate(const QString &text)
{
    // year-month-day with "-" or "/" between, months and days with one or two digits; an
    // optional time part after a blank is ignored.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return QDate();
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

} // namespace DbValues
