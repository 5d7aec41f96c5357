#include "SheetTable.h"

#include "WorkbookReader.h"
#include "data/AppError.h"

#include <QFileInfo>

SheetTable::SheetTable(XlsSheet sheet) : m_sheet(std::move(sheet))
{
    const QList<XlsSheet::Cell> &cells = m_sheet.cells();
    const QList<XlsSheet::UnusableCell> &unusable = m_sheet.unusableCells();
    m_hasUnusableCells = !unusable.isEmpty();
    if (cells.isEmpty() && unusable.isEmpty())
        return;
    m_headerRow = int(cells.isEmpty() ? unusable.first().row : cells.first().row);
    if (!unusable.isEmpty() && int(unusable.first().row) <= m_headerRow) {
        m_headerRow = int(unusable.first().row);
        m_unusableHeader = QStringLiteral("标题行中有无法读取的单元格：%1").arg(unusable.first().reason);
    }
    m_rowCount = m_sheet.rowCount() - m_headerRow - 1;
    for (const XlsSheet::Cell &cell : cells) {
        if (int(cell.row) != m_headerRow)
            break;
        while (m_columnNames.size() < cell.column)
            m_columnNames.append(QString());
        m_columnNames.append(cell.text);
        // With a repeated name the leftmost column answers.
        if (!m_columnByName.contains(cell.text))
            m_columnByName.insert(cell.text, cell.column);
    }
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
