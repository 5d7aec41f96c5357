/*
 * Turns tables into UTF-8 CSV bytes gathered in a buffer that starts with a byte order mark. The
 * buffer is written to the ReplacingFile's descriptor whenever it passes FlushAt, and once more by
 * finish(). Each title, header or row becomes one CRLF-ended line through writeFields(), which
 * quotes each field with field().
 */
#include "CsvTableSink.h"

#include "ReplacingFile.h"

#include <QStringList>

#include <cerrno>
#include <unistd.h>

namespace {

// Buffered bytes that trigger a write, 256 KiB. The reserve adds 4 KiB of slack, so a line that
// crosses the mark seldom needs the buffer to grow.
constexpr qsizetype FlushAt = 256 * 1024;

QString cellText(const TableCell &cell)
{
    if (const QString *text = std::get_if<QString>(&cell))
        return *text;
    if (const QDate *date = std::get_if<QDate>(&cell))
        return date->toString(QStringLiteral("yyyy-MM-dd"));
    if (const double *number = std::get_if<double>(&cell))
        return QString::number(*number, 'g', 15);
    return QString();
}

} // namespace

CsvTableSink::CsvTableSink(ReplacingFile &file) : m_file(file)
{
    m_buffer.reserve(FlushAt + 4096);
    m_buffer.append("\xEF\xBB\xBF");
}

QByteArray CsvTableSink::field(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // A quote inside a quoted field is doubled: a"b is written as "a""b".
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r'))
        return '"' + bytes.replace("\"", "\"\"") + '"';
    return bytes;
}

void CsvTableSink::writeFields(const QStringList &texts)
{
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            m_buffer.append(',');
        m_buffer.append(field(texts.at(i)));
    }
    m_buffer.append("\r\n");
    if (m_buffer.size() >= FlushAt)
        flush();
}

void CsvTableSink::beginTable(const QString &name)
{
    // A blank line between two tables, so that a reader sees where one ends.
    if (m_tables++ > 0)
        m_buffer.append("\r\n");
    writeFields({name});
}

void CsvTableSink::writeHeader(const QList<TableColumn> &columns)
{
    QStringList names;
    for (const TableColumn &column : columns)
        names.append(column.name);
    writeFields(names);
}

void CsvTableSink::writeRow(qint64, const TableRow &cells)
{
    QStringList texts;
    texts.reserve(cells.size());
    for (const TableCell &cell : cells)
        texts.append(cellText(cell));
    writeFields(texts);
}

void CsvTableSink::finish()
{
    flush();
}

void CsvTableSink::flush()
{
    qsizetype written = 0;
    // write() may take fewer bytes than it was offered, so the loop goes on from where it stopped.
    // EINTR retries, and any other error throws through failWithErrno().
    while (written < m_buffer.size()) {
        const ssize_t n
            = ::write(m_file.descriptor(), m_buffer.constData() + written, size_t(m_buffer.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            m_file.failWithErrno(errno);
        written += n;
    }
    m_buffer.clear();
}
