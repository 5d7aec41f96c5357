/*
 * Reads stored values as text, int or date, with NULL reading as empty text, 0 or zeroDate. It
 * writes dates as yyyy-MM-dd text and parses typed or imported date text.
 */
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
        // When the value is not an integer, a real number is accepted and truncated toward zero:
        // "3.7" gives 3 and "-2.5" gives -2.
        const double real = value.toDouble(&ok);
        if (ok)
            return int(real);
        throw DbError(QStringLiteral("数据类型不符：“%1”不是数字").arg(value.toString()));
    }
    return number;
}

QDate toDate(const QVariant &value)
{
    if (value.isNull())
        return zeroDate();
    const QString text = value.toString();
    // An empty stored text reads the same as NULL.
    if (text.isEmpty())
        return zeroDate();
    const QDate date = parseDate(text);
    if (!date.isValid())
        throw DbError(QStringLiteral("数据类型不符：“%1”不是日期").arg(text));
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
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return QDate();
    // Text can match the pattern and still name no day: "2023-02-30" gives an invalid QDate, which
    // callers treat as no date.
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

bool isStoredDateText(const QString &text)
{
    // The shape is checked first, so only exactly four digits, a dash, two digits, a dash and two
    // digits go on.
    if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return false;
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int part = 0; part < 3; ++part) {
        for (int i = starts[part]; i < starts[part] + lengths[part]; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            // Digits are accumulated per part, so "2005-01-09" gives 2005, 1 and 9.
            parts[part] = parts[part] * 10 + (c - u'0');
        }
    }
    // This rejects well-shaped text that names no day, such as "2023-13-01".
    return QDate::isValid(parts[0], parts[1], parts[2]);
}

} // namespace DbValues
