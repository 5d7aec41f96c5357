#pragma once

#include "TableSink.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class ReplacingFile;

// Writes the table as an .xlsx workbook through libxlsxwriter in its constant-memory mode: each
// row goes to disk as soon as the next one starts, so memory stays flat however long the table.
class XlsxTableSink : public TableSink
{
public:
    // A workbook whose worksheets each beginTable() adds.
    explicit XlsxTableSink(ReplacingFile &file);
    // A workbook of one worksheet.
    XlsxTableSink(ReplacingFile &file, const QString &sheetName);
    ~XlsxTableSink() override;

    void beginTable(const QString &name) override;
    void writeHeader(const QList<TableColumn> &columns) override;
    void writeRow(qint64 row, const TableRow &cells) override;
    void finish() override;

    // A name Excel accepts for a worksheet: at most 31 characters, none of []:*?/\ .
    static QString validSheetName(const QString &name);

private:
    void check(int error, qint64 sheetRow, int column) const;

    ReplacingFile &m_file;
    QList<TableColumn> m_columns;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_worksheet = nullptr;
    lxw_format *m_headerFormat = nullptr;
    lxw_format *m_dateFormat = nullptr;
    lxw_format *m_textFormat = nullptr;
    QList<qint64> m_rowsWritten; // per worksheet, rows under the header with at least one cell
};
