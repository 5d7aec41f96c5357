/*
 * Translates between the program's statements and values and the text form of PostgreSQL's
 * protocol, with no state kept between calls. numbered rewrites each :name that placeholdersIn
 * finds into $1, $2, … and records which name each number stands for. valueText turns a bound
 * QVariant into the text sent for it, or nullopt for NULL. fromText goes the other way: typeOf
 * chooses a QMetaType from the column's type oid, and the column's text is parsed as that type.
 */
#include "PostgresText.h"

#include "DbParams.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace PostgresText {

namespace {

// The oids of the built-in types whose text does not read as a text (pg_type.h).
enum TypeOid : unsigned int
{
    Bool = 16,
    Int8 = 20,
    Int2 = 21,
    Int4 = 23,
    Regproc = 24,
    Oid = 26,
    Xid = 28,
    Cid = 29,
    Float4 = 700,
    Float8 = 701,
    Date = 1082,
    Time = 1083,
    Timestamp = 1114,
    Timestamptz = 1184,
    Timetz = 1266,
    Numeric = 1700,
};

// Any oid not listed reads as a QString. Numeric reads as a double, like both floating types.
QMetaType typeOf(unsigned int oid)
{
    switch (oid) {
    case Bool:
        return QMetaType::fromType<bool>();
    case Int8:
        return QMetaType::fromType<qlonglong>();
    case Int2:
    case Int4:
    case Regproc:
    case Oid:
    case Xid:
    case Cid:
        return QMetaType::fromType<int>();
    case Float4:
    case Float8:
    case Numeric:
        return QMetaType::fromType<double>();
    case Date:
        return QMetaType::fromType<QDate>();
    case Time:
    case Timetz:
        return QMetaType::fromType<QTime>();
    case Timestamp:
    case Timestamptz:
        return QMetaType::fromType<QDateTime>();
    default:
        return QMetaType::fromType<QString>();
    }
}

} // namespace

// Example: "select :a, :b, :a" becomes "select $1, $2, $3" with names [a, b, a]. `copied` marks
// where the last placeholder ended, so the text between placeholders is copied unchanged.
Numbered numbered(const QString &sql)
{
    Numbered result;
    QString text;
    text.reserve(sql.size() + 16);
    qsizetype copied = 0;
    for (const DbPlaceholder &placeholder : placeholdersIn(sql)) {
        text += QStringView(sql).mid(copied, placeholder.at - copied);
        result.names.append(placeholder.name);
        // The number is taken after the append, so numbering starts at 1.
        text += QLatin1Char('$') + QString::number(result.names.size());
        copied = placeholder.at + placeholder.length;
    }
    // Copies the tail after the last placeholder, or the whole statement when there is none.
    text += QStringView(sql).mid(copied);
    result.sql = text.toUtf8();
    return result;
}

std::optional<QByteArray> valueText(const QVariant &value)
{
    // Tested before the type, so a null QVariant of any type is sent as NULL.
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QString: {
        // A null text is NULL, an empty one is empty, as Qt's drivers bind them on every engine.
        const QString text = value.toString();
        if (text.isNull())
            return std::nullopt;
        return text.toUtf8();
    }
    case QMetaType::Bool:
        return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        if (!date.isValid())
            return std::nullopt;
        return date.toString(Qt::ISODate).toLatin1();
    }
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        if (!time.isValid())
            return std::nullopt;
        return time.toString(Qt::ISODateWithMs).toLatin1();
    }
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        if (!moment.isValid())
            return std::nullopt;
        // A UTC moment's ISO text ends in "Z", so the server reads the same instant whatever the
        // session's zone.
        return moment.toUTC().toString(Qt::ISODateWithMs).toLatin1();
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest text that reads back as the same double, e.g. 0.1 is sent as "0.1" and not
        // as seventeen digits.
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        // Integers and any other type are sent as QVariant's own text, e.g. a qlonglong 42 as
        // "42".
        return value.toString().toUtf8();
    }
}

QVariant fromText(const char *text, int length, unsigned int typeOid, bool isNull)
{
    const QMetaType type = typeOf(typeOid);
    // A null value of the column's mapped type, so a caller can still tell the column's type.
    if (isNull)
        return QVariant(type);
    const QByteArray bytes = QByteArray::fromRawData(text, length);
    switch (type.id()) {
    case QMetaType::Bool:
        // In its text form the server writes a boolean as "t" or "f".
        return length > 0 && text[0] == 't';
    case QMetaType::LongLong:
        return bytes.toLongLong();
    case QMetaType::Int:
        return bytes.toInt();
    case QMetaType::Double:
        // Infinities are matched by name, ignoring case, before the general number parse.
        if (qstricmp(text, "Infinity") == 0)
            return qInf();
        if (qstricmp(text, "-Infinity") == 0)
            return -qInf();
        return bytes.toDouble();
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(bytes), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(bytes), Qt::ISODate);
    case QMetaType::QDateTime: {
        // The server writes a zone as "+08"; Qt reads "+08:00".
        QString moment = QString::fromLatin1(bytes);
        // Only a sign exactly three characters from the end is padded. "…+08" gains ":00", but
        // "…+05:30" is left alone because that position holds a colon.
        if (moment.size() > 3
            && (moment.at(moment.size() - 3) == QLatin1Char('+') || moment.at(moment.size() - 3) == QLatin1Char('-')))
            moment += QLatin1String(":00");
        // The moment is returned in the machine's local zone.
        return QDateTime::fromString(moment, Qt::ISODate).toLocalTime();
    }
    default:
        return QString::fromUtf8(text, length);
    }
}

} // namespace PostgresText
