#pragma once

#include "XlsSheet.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <climits>

// A worksheet read as a table, the way the employee import sees it: the first row that shows
// any text is the header and names the columns by its cell texts (as they stand, untrimmed);
// every later row, up to the last one with text, is a data row. Cells past the end of a short
// row read "". A cell the reader could not read (see XlsSheet) counts as one with text, and
// fails with its reason only when it is read.
//
// Whoever knows better where the table stands moves the header (one row, or two with the names
// in the lower one), ends the data earlier, and gives the columns other names to answer to.
class SheetTable
{
public:
    explicit SheetTable(XlsSheet sheet);
    // The first worksheet of the workbook (.xls, .xlsx) or CSV file at path, read by
    // WorkbookReader; fails when the workbook has none.
    static SheetTable ofFirstSheet(const QString &path);

    const QString &sheetName() const { return m_sheet.name(); }
    // The sheet the table stands in, every row of it.
    const XlsSheet &sheet() const { return m_sheet; }
    // The file's name without its folder when the table was read from one; empty otherwise.
    const QString &sourceFileName() const { return m_sourceFileName; }
    // The header's names by position, up to the last one with text.
    const QStringList &columnNames() const { return m_columnNames; }
    bool hasColumn(const QString &name) const { return m_columnByName.contains(name); }

    // Where the header stands in the sheet, 0 for the sheet's first row: data row r is sheet
    // row headerRow() + 1 + r. A header of two rows starts at headerTop() and ends at headerRow().
    int headerRow() const { return m_headerRow; }
    int headerTop() const { return m_headerTop; }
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

    // Puts the header at sheet rows top to bottom (the same row, or two): a column is named by
    // its text in the bottom row, or in the top row where the bottom one has none, as a header
    // cell merged over two rows reads. The data rows start under it.
    void placeHeader(int top, int bottom);
    // The data ends above this sheet row: it and every row below it are no data rows.
    void endDataAt(int sheetRow);
    // The names the columns answer to in text() and columnPosition(), by position, instead of
    // the header's own; an empty name leaves its column unnamed. columnNames() stay the header's.
    void answerColumnsAs(const QStringList &names);

private:
    void countRows();
    void failIfUnusable(int sheetRow, int column) const;

    XlsSheet m_sheet;
    QString m_sourceFileName;
    int m_headerTop = 0;
    int m_headerRow = 0;
    int m_dataEnd = INT_MAX;
    int m_rowCount = 0;
    QStringList m_columnNames;
    QHash<QString, int> m_columnByName;
    bool m_hasUnusableCells = false; // asked for every cell the import reads
    QString m_unusableHeader; // what is wrong with the first header cell that could not be read
};
