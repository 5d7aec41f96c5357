#include "CopyText.h"

#include <QDate>
#include <QStringEncoder>

namespace {

// Copies runs without a special character whole: a byte at a time, the rows of an import took
// longer to write out than the server took to read them.
void appendEscaped(QByteArray &out, const QByteArray &utf8)
{
    const char *run = utf8.constData();
    const char *const end = run + utf8.size();
    for (const char *at = run; at != end; ++at) {
        char escaped;
        switch (*at) {
        case '\\':
            escaped = '\\';
            break;
        case '\t':
            escaped = 't';
            break;
        case '\n':
            escaped = 'n';
            break;
        case '\r':
            escaped = 'r';
            break;
        default:
            continue;
        }
        out.append(run, at - run);
        out.append('\\');
        out.append(escaped);
        run = at + 1;
    }
    out.append(run, end - run);
}

bool needsEscape(const char *begin, const char *end)
{
    for (const char *at = begin; at != end; ++at) {
        if (*at == '\\' || *at == '\t' || *at == '\n' || *at == '\r')
            return true;
    }
    return false;
}

// Encodes straight into the rows: a text of its own for each of the import's values cost about
// as much again as the rest of the writing.
void appendText(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    // UTF-8 takes at most three bytes for a UTF-16 unit.
    out.resize(start + 3 * text.size());
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    const char *const end = toUtf8.appendToBuffer(out.data() + start, text);
    out.resize(end - out.constData());
    if (!needsEscape(out.constData() + start, end))
        return;
    const QByteArray plain = out.mid(start);
    out.truncate(start);
    appendEscaped(out, plain);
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
    case QMetaType::QString:
        appendText(out, *static_cast<const QString *>(value.constData()));
        return;
    default:
        appendText(out, value.toString());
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
