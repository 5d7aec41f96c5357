#pragma once

#include "TableWriter.h"

// Where TableWriter puts a table: one file format. The header comes first, then the rows in order.
class TableSink
{
public:
    virtual ~TableSink() = default;
    // Starts another table of a file that holds several, before its header: a worksheet of its
    // own in a workbook, a titled section in a CSV file.
    virtual void beginTable(const QString &name) = 0;
    virtual void writeHeader(const QList<TableColumn> &columns) = 0;
    // `row` counts from 0 for the first row under the header.
    virtual void writeRow(qint64 row, const TableRow &cells) = 0;
    // Completes the file; the caller then puts it in the target's place.
    virtual void finish() = 0;
};
