/*
 * Wraps an XlsSheet with a header position, a data end and a map from names to columns. The
 * constructor puts the header at the first row that holds a cell or an unusable cell.
 * placeHeader() and endDataAt() move those bounds and recount the rows through countRows().
 * Lookups by name or position turn a data row into a sheet row under the header, and fail with an
 * AppError for an unusable cell.
 */
#include "SheetTable.h"

#include "WorkbookReader.h"
#include "data/AppError.h"

#include <QFileInfo>

#include <algorithm>

SheetTable::SheetTable(XlsSheet sheet) : m_sheet(std::move(sheet))
{
    const QList<XlsSheet::Cell> &cells = m_sheet.cells();
    const QList<XlsSheet::UnusableCell> &unusable = m_sheet.unusableCells();
    m_hasUnusableCells = !unusable.isEmpty();
    if (cells.isEmpty() && unusable.isEmpty())
        return;
    // Takes the lower of the first listed row in each of the two cell lists. With neither list
    // holding a cell, the table keeps header row 0 and no data rows.
    int first = int(cells.isEmpty() ? unusable.first().row : cells.first().row);
    if (!unusable.isEmpty())
        first = std::min(first, int(unusable.first().row));
    placeHeader(first, first);
}

SheetTable SheetTable::ofFirstSheet(const QString &path)
{
    QList<XlsSheet> sheets = WorkbookReader::readFirstSheet(path);
    if (sheets.isEmpty())
        throw AppError(QStringLiteral("工作簿中没有工作表。"));
    SheetTable table(std::move(sheets.first()));
    table.m_sourceFileName = QFileInfo(path).fileName();
    return table;
}

void SheetTable::placeHeader(int top, int bottom)
{
    m_headerTop = top;
    m_headerRow = bottom;
    m_columnNames.clear();
    // Grows the name list to reach the cell's column and sets a name only while it is still empty.
    // The bottom row is read first, so it wins, and the top row fills its gaps.
    const auto name = [this](const XlsSheet::Cell &cell) {
        while (m_columnNames.size() <= cell.column)
            m_columnNames.append(QString());
        if (m_columnNames.at(cell.column).isEmpty())
            m_columnNames[cell.column] = cell.text;
    };
    for (const XlsSheet::Cell &cell : m_sheet.rowCells(bottom))
        name(cell);
    if (top != bottom) {
        for (const XlsSheet::Cell &cell : m_sheet.rowCells(top))
            name(cell);
    }
    // This replaces any names given earlier by answerColumnsAs(), so those have to be given after
    // the header is placed.
    answerColumnsAs(m_columnNames);

    m_unusableHeader.clear();
    for (const XlsSheet::UnusableCell &cell : m_sheet.unusableCells()) {
        if (int(cell.row) >= top && int(cell.row) <= bottom) {
            m_unusableHeader = QStringLiteral("标题行中有无法读取的单元格：%1").arg(cell.reason);
            break;
        }
    }
    countRows();
}

void SheetTable::endDataAt(int sheetRow)
{
    m_dataEnd = sheetRow;
    countRows();
}

void SheetTable::answerColumnsAs(const QStringList &names)
{
    m_columnByName.clear();
    for (int column = 0; column < names.size(); ++column) {
        // With a repeated name the leftmost column answers.
        if (!names.at(column).isEmpty() && !m_columnByName.contains(names.at(column)))
            m_columnByName.insert(names.at(column), column);
    }
}

void SheetTable::countRows()
{
    // For a 10-row sheet with the header at row 2, rows 3 to 9 are data: 10 - 2 - 1 = 7. After
    // endDataAt(6) the count is 6 - 2 - 1 = 3.
    m_rowCount = std::max(0, std::min(m_dataEnd, m_sheet.rowCount()) - m_headerRow - 1);
}

QString SheetTable::text(int row, const QString &columnName) const
{
    const auto column = m_columnByName.constFind(columnName);
    if (column == m_columnByName.cend()) {
        // The cell that cannot be read may be the one that names the column.
        if (!m_unusableHeader.isEmpty())
            throw AppError(QStringLiteral("Excel 表的标题行中没有“%1”列（%2）。").arg(columnName, m_unusableHeader));
        throw AppError(QStringLiteral("Excel 表的标题行中没有“%1”列。").arg(columnName));
    }
    return textAt(row, *column);
}

QString SheetTable::textAt(int row, int columnPosition) const
{
    // Rows outside the data read as empty, with no check for unusable cells.
    if (row < 0 || row >= m_rowCount)
        return QString();
    if (m_hasUnusableCells)
        failIfUnusable(m_headerRow + 1 + row, columnPosition);
    return m_sheet.text(m_headerRow + 1 + row, columnPosition);
}

// Kept out of textAt(), which the import calls for every cell it reads, so that it stays small.
Q_NEVER_INLINE void SheetTable::failIfUnusable(int sheetRow, int column) const
{
    const QString reason = m_sheet.unusableReason(sheetRow, column);
    if (!reason.isEmpty())
        throw AppError(reason);
}
