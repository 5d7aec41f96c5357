/*
 * Converts between "B3"-style references and zero-based positions, and follows the positions of
 * rows and cells listed in order. CellPositionTracker keeps the current row and the last column,
 * resetting the column at each startRow; nextCell reads a reference in the row numbering startRow
 * settled on, or steps one column on.
 */
#include "CellPosition.h"

std::optional<CellPosition> CellPosition::fromReference(QByteArrayView reference, RowNumbers numbers)
{
    qsizetype i = 0;
    quint64 column = 0;
    // At most 3 letters: "XFD" is 24*676 + 6*26 + 4 = 16384, the last column.
    while (i < reference.size() && i < 3) {
        char c = reference.at(i);
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            break;
        column = column * 26 + quint64(c - 'A' + 1);
        ++i;
    }
    quint64 row = 0;
    const qsizetype digitsStart = i;
    // At most 8 digits, enough for row 1048576 and few enough that the sum cannot overflow.
    while (i < reference.size() && i - digitsStart < 8) {
        const char c = reference.at(i);
        if (c < '0' || c > '9')
            break;
        row = row * 10 + quint64(c - '0');
        ++i;
    }
    // Shifting a zero-based row up lets both numberings share the checks and the -1 below: "B0"
    // becomes row 1, then position row 0.
    if (numbers == RowNumbers::FromZero)
        ++row;
    // Rejects no letters, no digits, trailing text, row 0, and rows or columns past the sheet.
    if (column == 0 || i == digitsStart || i != reference.size() || row == 0 || row > RowLimit || column > ColumnLimit)
        return std::nullopt;
    return CellPosition{quint32(row - 1), quint32(column - 1)};
}

QString CellPosition::reference() const
{
    return columnLetters(column) + QString::number(row + 1);
}

QString CellPosition::columnLetters(quint32 column)
{
    QString letters;
    // Bijective base 26: column 27 gives n = 28, letter B, then n = 1, letter A: "AB".
    for (quint32 n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

bool CellPositionTracker::startRow(QByteArrayView number)
{
    m_column = -1;
    if (number.isEmpty()) {
        ++m_row;
        // A row without a number follows the previous one; the first such row is row 0.
        return m_row < qint64(CellPosition::RowLimit);
    }
    bool ok = false;
    const qint64 stated = number.toLongLong(&ok);
    if (!ok)
        return false;
    // Only the first row can say that the rows count from 0.
    if (stated == 0 && m_row < 0)
        m_numbers = CellPosition::RowNumbers::FromZero;
    const qint64 row = m_numbers == CellPosition::RowNumbers::FromZero ? stated : stated - 1;
    if (row < 0 || row >= qint64(CellPosition::RowLimit))
        return false;
    m_row = row;
    return true;
}

std::optional<CellPosition> CellPositionTracker::nextCell(QByteArrayView reference)
{
    // A referenced cell sets the column an unreferenced next cell continues from; its own row is
    // not stored.
    if (!reference.isEmpty()) {
        const std::optional<CellPosition> position = CellPosition::fromReference(reference, m_numbers);
        if (position)
            m_column = position->column;
        return position;
    }
    ++m_column;
    // No cell is placed before any row has started.
    if (m_row < 0 || m_column >= qint64(CellPosition::ColumnLimit))
        return std::nullopt;
    return CellPosition{quint32(m_row), quint32(m_column)};
}
