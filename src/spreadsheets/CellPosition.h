#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Where a cell stands, counted from 0, within the largest sheet Excel makes.
struct CellPosition
{
    static constexpr quint32 RowLimit = 1048576;
    static constexpr quint32 ColumnLimit = 16384;

    quint32 row = 0;
    quint32 column = 0;

    // How a sheet numbers its rows: from 1 as the format has it, or from 0 as some generators
    // write them.
    enum class RowNumbers
    {
        FromOne,
        FromZero
    };

    // "B3" -> row 2, column 1 (row 3 with rows numbered from 0); nothing for text that is no
    // reference or lies outside the sheet.
    static std::optional<CellPosition> fromReference(QByteArrayView reference,
                                                     RowNumbers numbers = RowNumbers::FromOne);
    // How the user names the place: "B3".
    QString reference() const;
    // How the user names a column: "B".
    static QString columnLetters(quint32 column);
};

// Follows the positions of a sheet's cells as a package lists them: a row or cell that says
// where it stands is put there, and one that does not follows the one before it (the next row,
// or the next column of the current row).
class CellPositionTracker
{
public:
    // A row starts; `number` is its row number, "" when the row does not give one. Rows count
    // from 1, unless the sheet's first row says 0: some generators number the rows, and the
    // references of their cells, from 0, and mean that row as the first. Returns false when the
    // number is no row of a sheet.
    bool startRow(QByteArrayView number);
    // A cell of the current row; `reference` is its "B3" reference, "" when the cell does not
    // give one. Nothing when the reference is no cell of a sheet, or the row runs past its end.
    std::optional<CellPosition> nextCell(QByteArrayView reference);

private:
    qint64 m_row = -1;
    qint64 m_column = -1;
    CellPosition::RowNumbers m_numbers = CellPosition::RowNumbers::FromOne;
};
