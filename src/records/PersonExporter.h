#pragma once

#include "spreadsheets/TableWriter.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Database;

// Writes employees to a spreadsheet that the import reads back: every Person field under the
// name the import reads it by, except that the department's id gives way to the department's
// name (the import leaves that column aside and stores the department it is told). Dates are
// date cells, everything else text, so ID card and mobile numbers keep their digits.
class PersonExporter
{
public:
    explicit PersonExporter(Database &database);

    // The export's columns: the fields in field order, then where the employee stands (状态, 入职日期,
    // 离职日期, 离职类型, 离职原因).
    static QList<TableColumn> columns();
    // The columns the import reads: the header of the import template.
    static QList<TableColumn> importColumns();

    // The rows of the given employees, in the order of the ids, read as many ids at a time as the
    // engine takes in one statement (DbEngine::idsPerStatement): a long list is never read whole.
    // An id that is no longer stored (another user deleted the employee) gives no row.
    NextTableRow rows(const QList<int> &ids);

    // Writes the employees to an .xlsx workbook, or to a CSV file when the path ends in .csv;
    // returns how many rows were written. stopRequested is asked before every row: once it
    // answers true the write ends with nothing. A failure is the writer's AppError. Either way
    // the file at path is as it was.
    std::optional<qint64> write(const QString &path, const QList<int> &ids, const TableWriteProgress &progress = {},
                                const std::function<bool()> &stopRequested = {});

    // The import template: an .xlsx workbook with the header row alone.
    static void writeTemplate(const QString &path);

private:
    Database &m_database;
};
