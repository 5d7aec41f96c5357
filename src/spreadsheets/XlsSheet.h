#pragma once

#include <QList>
#include <QString>

#include <span>

// One worksheet of a workbook: its name and the text every cell shows. Only cells with text are
// kept, row by row, so a cell far down or far right costs no more than one near the top.
//
// A cell whose value the reader could not make sense of (a number that is none, a date that
// names no day) is kept apart with the reason, so that the rest of the workbook still reads and
// only whoever needs that cell has to refuse it.
class XlsSheet
{
public:
    // Room for the largest sheet Excel makes: 1,048,576 rows by 16,384 columns.
    struct Cell
    {
        quint32 row = 0;
        quint16 column = 0;
        QString text;
    };
    struct UnusableCell
    {
        quint32 row = 0;
        quint16 column = 0;
        QString reason; // such as "数值“一”无效"
    };

    XlsSheet() = default;
    // Cells may come in any order; of two cells at one place the later one counts, and a cell
    // with empty text is an empty cell.
    XlsSheet(QString name, QList<Cell> cells, QList<UnusableCell> unusable = {});

    const QString &name() const { return m_name; }

    // Rows up to the last one with text or an unusable cell; 0 for an empty sheet.
    int rowCount() const { return m_rowCount; }
    int cellCount() const { return int(m_cells.size()); }

    // "" outside the sheet and for empty and unusable cells.
    QString text(int row, int column) const;

    // Cells with text, row by row, left to right.
    const QList<Cell> &cells() const { return m_cells; }
    // The cells with text of one row, left to right; none outside the sheet.
    std::span<const Cell> rowCells(int row) const;

    // Row by row, left to right; empty for almost every sheet.
    const QList<UnusableCell> &unusableCells() const { return m_unusable; }
    // Why the cell there could not be read; "" for every other cell.
    QString unusableReason(int row, int column) const;

private:
    struct RowStart
    {
        quint32 row;
        qsizetype firstCell;
    };
    // The entry of the row in m_rowStarts, or its end when the row holds no text.
    QList<RowStart>::const_iterator rowStart(int row) const;

    QString m_name;
    QList<Cell> m_cells;
    QList<UnusableCell> m_unusable;
    int m_rowCount = 0;
    int m_textRowCount = 0; // rows up to the last one with text
    // Only rows that hold text have an entry, so an empty stretch of rows costs nothing; the
    // last entry stands one past the last row and its last cell.
    QList<RowStart> m_rowStarts;
};

// A sheet holds a cell for every filled cell of the workbook; its list may grow and shrink by
// moving bytes rather than cell by cell.
Q_DECLARE_TYPEINFO(XlsSheet::Cell, Q_RELOCATABLE_TYPE);
