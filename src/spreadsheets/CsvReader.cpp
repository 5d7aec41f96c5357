/*
 * Parses comma- or tab-separated text into a sheet's cells. readFile loads and checks the file,
 * decodes it with TextDecoding::decodeUtf8OrGbk and passes the text to readText, which picks the
 * separator from the first record and runs a quote-aware state machine; CsvCells collects each
 * non-empty field with its row and column. Errors thrown while reading go through
 * Unreadable::naming with the path.
 */
#include "CsvReader.h"

#include "CellPosition.h"
#include "TextDecoding.h"
#include "Unreadable.h"
#include "data/AppError.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Collects the fields of the records as the parser finds them.
class CsvCells
{
public:
    void addCharacter(QChar c) { m_field.append(c); }
    void endField()
    {
        // A field at index 16384 or beyond is refused, so the quint16 column below always fits.
        if (m_column >= CellPosition::ColumnLimit)
            throw AppError(QStringLiteral("第 %1 行的字段超过了 %2 个").arg(m_row + 1).arg(CellPosition::ColumnLimit));
        // Empty fields leave no cell but still take a column.
        if (!m_field.isEmpty())
            m_cells.append({m_row, quint16(m_column), m_field});
        m_field.clear();
        ++m_column;
    }
    void endRecord()
    {
        ++m_row;
        m_column = 0;
    }
    QList<XlsSheet::Cell> take() { return std::move(m_cells); }

private:
    QList<XlsSheet::Cell> m_cells;
    QString m_field;
    quint32 m_row = 0;
    quint32 m_column = 0;
};

} // namespace

QChar CsvReader::separatorOf(QStringView text)
{
    int commas = 0;
    int tabs = 0;
    bool quoted = false;
    // Counts only in the first record, outside quotes; a tie, including none of either, picks the
    // comma: "a<tab>b,c" gives a comma.
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && isLineBreak(c))
            break;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u'\t')
            ++tabs;
    }
    return tabs > commas ? QChar(u'\t') : QChar(u',');
}

XlsSheet CsvReader::readText(const QString &sheetName, QStringView text)
{
    const QChar separator = separatorOf(text);
    enum
    {
        RecordStart,
        FieldStart,
        InField,
        InQuotes,
        QuoteInQuotes
    } state
        = RecordStart;
    CsvCells cells;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (state != InQuotes && isLineBreak(c)) {
            // A break at RecordStart is an empty line: no field is ended, but the row number still
            // advances.
            if (state != RecordStart)
                cells.endField();
            cells.endRecord();
            // CRLF counts as one break.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            state = RecordStart;
            continue;
        }
        if (state != InQuotes && c == separator) {
            cells.endField();
            state = FieldStart;
            continue;
        }
        switch (state) {
        case RecordStart:
        case FieldStart:
            // A quote opens quoting only at the start of a field; elsewhere it is kept as text.
            if (c == u'"') {
                state = InQuotes;
                continue;
            }
            break;
        case InQuotes:
            if (c == u'"') {
                state = QuoteInQuotes;
                continue;
            }
            break;
        case QuoteInQuotes:
            // A doubled quote is one quote; text after a closing quote belongs to the same field.
            if (c == u'"') {
                cells.addCharacter(c);
                state = InQuotes;
                continue;
            }
            break;
        case InField:
            break;
        }
        // Reached by each character not consumed above, including text after a closing quote,
        // which then continues the field unquoted.
        cells.addCharacter(c);
        if (state != InQuotes)
            state = InField;
    }
    // Ends the last field when the text has no final line break, and keeps the text of an unclosed
    // quoted field.
    if (state != RecordStart)
        cells.endField();
    return XlsSheet(sheetName, cells.take());
}

XlsSheet CsvReader::readFile(const QString &path)
{
    return Unreadable::naming(path, Unreadable::Format::Csv, [&] {
        QFile file(path);
        // A folder is reported before open() is tried.
        if (QFileInfo(path).isDir())
            throw AppError(QStringLiteral("文件无法打开（这是一个文件夹）"));
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("文件无法打开（%1）").arg(file.errorString()));
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw AppError(QStringLiteral("文件无法读取（%1）").arg(file.errorString()));
        // A NUL byte marks binary data, not text.
        if (bytes.contains('\0'))
            throw AppError(QStringLiteral("文件中有二进制数据，不是文本文件"));
        // The sheet takes the file name without its last suffix: "a.b.csv" gives "a.b".
        return readText(QFileInfo(path).completeBaseName(), TextDecoding::decodeUtf8OrGbk(bytes).text);
    });
}
