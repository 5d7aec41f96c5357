#include "CopyText.h"

#include <QDate>

namespace {

void appendEscaped(QByteArray &out, const QByteArray &utf8)
{
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out.append("\\\\");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        default:
            out.append(c);
        }
    }
}

// As Qt SQL binds a value: a null text or date is NULL, as a null variant is, so that copied rows
// land exactly as the same values bound to an insert would.
bool boundAsNull(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate *>(value.constData())->isNull();
    default:
        return false;
    }
}

void appendValue(QByteArray &out, const QVariant &value)
{
    if (boundAsNull(value)) {
        out.append("\\N");
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        out.append(QByteArray::number(value.toLongLong()));
        return;
    case QMetaType::QDate:
        out.append(value.toDate().toString(Qt::ISODate).toLatin1());
        return;
    default:
        appendEscaped(out, value.toString().toUtf8());
    }
}

} // namespace

namespace CopyText {

void appendRow(QByteArray &out, const QVector<QVariant> &values)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out.append('\t');
        appendValue(out, values.at(i));
    }
    out.append('\n');
}

QByteArray numberedRows(const QList<QVector<QVariant>> &rows)
{
    QByteArray out;
    out.reserve(rows.size() * 256);
    for (qsizetype row = 0; row < rows.size(); ++row) {
        out.append(QByteArray::number(row));
        out.append('\t');
        appendRow(out, rows.at(row));
    }
    return out;
}

} // namespace CopyText
