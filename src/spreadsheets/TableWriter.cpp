/*
 * Drives a TableSink for one file. A ReplacingFile is made first, so a folder that cannot be
 * written fails before any row is asked for. writeRows() then writes the header and pulls rows
 * until nextRow answers false, the sink finishes, and commit() puts the file in place. The suffix
 * .csv, in any case, picks the CSV sink.
 */
#include "TableWriter.h"

#include "CsvTableSink.h"
#include "ReplacingFile.h"
#include "XlsxTableSink.h"

#include <QFileInfo>

#include <memory>

namespace TableWriter {

namespace {

qint64 writeRows(TableSink &sink, const QList<TableColumn> &columns, const NextTableRow &nextRow,
                 const TableWriteProgress &progress)
{
    sink.writeHeader(columns);
    TableRow row;
    qint64 written = 0;
    while (nextRow(row)) {
        sink.writeRow(written, row);
        ++written;
        if (progress.report && progress.every > 0 && written % progress.every == 0)
            progress.report(written);
        // nextRow fills the same row each time, so the row is emptied before the next call.
        row.clear();
    }
    return written;
}

void writeTable(ReplacingFile &file, TableSink &sink, const QList<TableColumn> &columns, const NextTableRow &nextRow,
                const TableWriteProgress &progress)
{
    const qint64 written = writeRows(sink, columns, nextRow, progress);
    sink.finish();
    file.commit();
    // The final report comes after commit and is skipped when the last periodic report already
    // gave the total. With every = 1000, 2500 rows report 1000, 2000 and 2500, while 3000 rows
    // stop at 3000. Zero rows still report 0.
    if (progress.report && (progress.every <= 0 || written % progress.every != 0 || written == 0))
        progress.report(written);
}

} // namespace

void writeXlsx(const QString &path, const QString &sheetName, const QList<TableColumn> &columns,
               const NextTableRow &nextRow, const TableWriteProgress &progress)
{
    ReplacingFile file(path);
    XlsxTableSink sink(file, sheetName);
    writeTable(file, sink, columns, nextRow, progress);
}

void writeCsv(const QString &path, const QList<TableColumn> &columns, const NextTableRow &nextRow,
              const TableWriteProgress &progress)
{
    ReplacingFile file(path);
    CsvTableSink sink(file);
    writeTable(file, sink, columns, nextRow, progress);
}

void writeFile(const QString &path, const QString &sheetName, const QList<TableColumn> &columns,
               const NextTableRow &nextRow, const TableWriteProgress &progress)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        writeCsv(path, columns, nextRow, progress);
    else
        writeXlsx(path, sheetName, columns, nextRow, progress);
}

void writeSheets(const QString &path, const QList<TableSheet> &sheets)
{
    ReplacingFile file(path);
    std::unique_ptr<TableSink> sink;
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        sink = std::make_unique<CsvTableSink>(file);
    else
        sink = std::make_unique<XlsxTableSink>(file);
    for (const TableSheet &sheet : sheets) {
        sink->beginTable(sheet.name);
        // Several tables are written without progress reports.
        writeRows(*sink, sheet.columns, sheet.nextRow, {});
    }
    sink->finish();
    file.commit();
}

} // namespace TableWriter
