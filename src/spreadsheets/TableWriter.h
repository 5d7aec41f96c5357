#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <variant>

// Writes a table (a header row and rows of cells) to an .xlsx workbook or a CSV file, for the
// export and for the import template. It knows nothing of what the columns mean.
//
// Rows are asked for one at a time, so a table of any length is never held whole. The file is
// written beside the target under a temporary name and renamed over the target only once it is
// complete: a write that fails leaves the target as it was and nothing else behind, and fails
// with an AppError that names the file and the reason.

// A column of the table. A date column's cells are dates; in an .xlsx workbook the whole column
// carries the date format, so dates typed later (into the import template) stay dates, and every
// other column carries the text format, so a typed ID number or mobile stays as typed.
struct TableColumn
{
    QString name;
    bool isDate = false;
};

// An empty cell, a text, a date or a number. Texts are written as texts whatever they look like, so
// a leading zero or an 18-digit ID number survives; a number is a number cell that a workbook adds up.
using TableCell = std::variant<std::monostate, QString, QDate, double>;
using TableRow = QList<TableCell>;

// Fills `row` with the next row's cells and answers true, or answers false after the last row.
using NextTableRow = std::function<bool(TableRow &row)>;

struct TableWriteProgress
{
    // Called with the number of rows written so far after every `every` rows, and once at the end.
    std::function<void(qint64 rowsWritten)> report;
    qint64 every = 1000;
};

// One table of a file that holds several.
struct TableSheet
{
    QString name;
    QList<TableColumn> columns;
    NextTableRow nextRow;
};

namespace TableWriter {

// Excel 2007 and later (.xlsx): dates as date cells shown yyyy-mm-dd, a bold header row.
void writeXlsx(const QString &path, const QString &sheetName, const QList<TableColumn> &columns,
               const NextTableRow &nextRow, const TableWriteProgress &progress = {});

// CSV: UTF-8 with a byte order mark (so Excel shows Chinese), comma separated, CRLF line ends,
// fields quoted when they hold a comma, a quote or a line break, dates as yyyy-mm-dd.
void writeCsv(const QString &path, const QList<TableColumn> &columns, const NextTableRow &nextRow,
              const TableWriteProgress &progress = {});

// writeCsv for a path ending in .csv, writeXlsx for any other.
void writeFile(const QString &path, const QString &sheetName, const QList<TableColumn> &columns,
               const NextTableRow &nextRow, const TableWriteProgress &progress = {});

// Several tables in one file: a worksheet each in an .xlsx workbook; in a file ending in .csv one
// after another, each under a line with its name and apart from the next by a blank line.
void writeSheets(const QString &path, const QList<TableSheet> &sheets);

} // namespace TableWriter
