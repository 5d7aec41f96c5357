#pragma once

#include "XlsSheet.h"

#include <QHash>
#include <QString>
#include <QStringList>

// A worksheet read as a table, the way the employee import sees it: the first row that shows
// any text is the header and names the columns by its cell texts (as they stand, untrimmed);
// every later row, up to the last one with text, is a data row. Cells past the end of a short
// row read "". A cell the reader could not read (see XlsSheet) counts as one with text, and
// fails with its reason only when it is read.
class SheetTable
{
public:
    explicit SheetTable(XlsSheet sheet);
    // The first worksheet of the workbook (.xls, .xlsx) or CSV file at path, read by
    // WorkbookReader; fails when the workbook has none.
    static SheetTable ofFirstSheet(const QString &path);

    const QString &sheetName() const { return m_sheet.name(); }
    // The file's name without its folder when the table was read from one; empty otherwise.
    const QString &sourceFileName() const { return m_sourceFileName; }
    const QStringList &columnNames() const { return m_columnNames; }
    bool hasColumn(const QString &name) const { return m_columnByName.contains(name); }

    // Where the header stands in the sheet, 0 for the sheet's first row: data row r is sheet
    // row headerRow() + 1 + r.
    int headerRow() const { return m_headerRow; }
    int rowCount() const { return m_rowCount; }
    bool hasDataRows() const { return m_rowCount > 0; }
    // The text of data row `row` (0 is the first row under the header) in the named column.
    // Fails with an AppError naming the column when the header has no such column, and with the
    // reader's reason when the cell could not be read.
    QString text(int row, const QString &columnName) const;
    // The same for a column whose position was looked up once with columnPosition(), which
    // answers -1 for a name the header does not have.
    int columnPosition(const QString &columnName) const { return m_columnByName.value(columnName, -1); }
    QString textAt(int row, int columnPosition) const;

private:
    void failIfUnusable(int sheetRow, int column) const;

    XlsSheet m_sheet;
    QString m_sourceFileName;
    int m_headerRow = 0;
    int m_rowCount = 0;
    QStringList m_columnNames;
    QHash<QString, int> m_columnByName;
    bool m_hasUnusableCells = false; // asked for every cell the import reads
    QString m_unusableHeader; // what is wrong with the first header cell that could not be read
};
