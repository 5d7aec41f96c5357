#pragma once

#include "TableSink.h"

#include <QByteArray>

class ReplacingFile;

// Writes the table as UTF-8 CSV with a byte order mark, as TableWriter::writeCsv describes.
class CsvTableSink : public TableSink
{
public:
    explicit CsvTableSink(ReplacingFile &file);

    void beginTable(const QString &name) override;
    void writeHeader(const QList<TableColumn> &columns) override;
    void writeRow(qint64 row, const TableRow &cells) override;
    void finish() override;

    // One field as it stands in the file, quoted when it has to be.
    static QByteArray field(const QString &text);

private:
    void writeFields(const QStringList &texts);
    void flush();

    ReplacingFile &m_file;
    QByteArray m_buffer;
    int m_tables = 0;
};
