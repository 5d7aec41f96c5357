#pragma once

#include <QList>
#include <QString>

// One worksheet of a workbook: its name and the text every cell shows. Only cells with text are
// kept, row by row, so a cell far down or far right costs no more than one near the top.
class XlsSheet
{
public:
    struct Cell
    {
        quint16 row = 0;
        quint16 column = 0;
        QString text;
    };

    XlsSheet() = default;
    // Cells may come in any order; of two cells at one place the later one counts, and a cell
    // with empty text is an empty cell.
    XlsSheet(QString name, QList<Cell> cells);

    const QString &name() const { return m_name; }

    // Rows up to the last one with text; 0 for an empty sheet.
    int rowCount() const { return int(m_rowStarts.size()) - 1; }
    int cellCount() const { return int(m_cells.size()); }

    // "" outside the sheet and for empty cells.
    QString text(int row, int column) const;

    // Cells with text, row by row, left to right.
    const QList<Cell> &cells() const { return m_cells; }

private:
    QString m_name;
    QList<Cell> m_cells;
    // Index into m_cells of the first cell of each row, and one past the last cell at the end.
    QList<qsizetype> m_rowStarts{0};
};
