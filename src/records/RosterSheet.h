#pragma once

#include "ImportColumnMap.h"
#include "data/DbRows.h"
#include "spreadsheets/SheetTable.h"

#include <QString>
#include <QStringList>

class Database;

// A workbook's first sheet read the way offices keep their rosters (花名册): a title above the
// header, a header of one row or of two (a group name merged over the names below it), columns
// under names of their own, columns the import has no place for, and a total row after the data.
//
// The header is the first row among the ten from the sheet's first row with text that holds
// 姓名 and two more import columns, by name or by another name (ImportColumnNames). A sheet
// whose first row is the template's header reads exactly as SheetTable reads it.
class RosterSheet
{
public:
    // A file that cannot be read fails with the reader's AppError.
    static RosterSheet read(const QString &path);
    explicit RosterSheet(SheetTable sheet);

    bool hasHeader() const { return m_headerProblem.isEmpty(); }
    // Why no header was found, naming the rows looked at; empty when one was.
    const QString &headerProblem() const { return m_headerProblem; }

    // The table the check and the import read: its columns answer to the import's column names
    // by map(), and its data rows end above a total row.
    const SheetTable &table() const { return m_table; }
    // The header's own names, by position.
    const QStringList &headerNames() const { return m_table.columnNames(); }
    // Every column that has a name or a data cell.
    int columnCount() const { return m_columnCount; }

    const ImportColumnMap &map() const { return m_map; }
    // Whether the clerk should see the map before the import: the names alone did not give every
    // column exactly (another name, blanks in a name, a field no column has).
    bool needsConfirmation() const { return m_needsConfirmation; }
    void useMap(const ImportColumnMap &map);
    // The map kept for this header (ColumnMapStore) in place of the one the names give, when the
    // names alone are not enough and one is kept.
    void useRememberedMap(Database &database);

    // The sheet row (from 0) of the row that ended the data early; -1 when the data runs on to
    // the last row.
    int dataEndRow() const { return m_dataEndRow; }
    // Up to `count` texts of the column from the data rows, blanks trimmed, empty ones passed over.
    QStringList samples(int column, int count = 3) const;
    // The named columns the map leaves out, as their header names them.
    QStringList leftOutColumns() const;
    // The data rows the import would store: those with a name.
    int rowsToImport() const;

    // For the status bar: "第3行为标题行，将导入12行；不导入的列：序号、备注；…".
    QString summary() const;
    // The rows the import would store, under the import's column names (those the map fills, in
    // the template's order), after the column "行" with their row number in the sheet.
    DbRows preview() const;

private:
    void findHeader();
    void findDataEnd();
    QString nameAt(int row) const;

    SheetTable m_table;
    QString m_headerProblem;
    int m_columnCount = 0;
    ImportColumnMap m_map;
    bool m_needsConfirmation = false;
    int m_dataEndRow = -1;
    QString m_dataEndName; // the total row's name; empty for a row holding a number in 序号 alone
};
