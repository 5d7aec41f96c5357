/*
 * Builds a sheet's lookup structures once, in the constructor. Cells are put in row-then-column
 * order, the later of two cells at one place is kept, and cells with empty text are dropped. Then
 * m_rowStarts records where each row with text begins, closed by an end entry. rowStart, rowCells
 * and text use that index, each trying a direct guess before a binary search. Unusable cells are
 * sorted and found by lower_bound.
 */
#include "XlsSheet.h"

#include <algorithm>

namespace {

// Row-major order: rows compared first, then columns.
template <typename Cell>
bool before(const Cell &a, const Cell &b)
{
    return a.row != b.row ? a.row < b.row : a.column < b.column;
}

} // namespace

XlsSheet::XlsSheet(QString name, QList<Cell> cells, QList<UnusableCell> unusable)
    : m_name(std::move(name)), m_unusable(std::move(unusable))
{
    // The sort is skipped for input already in order. It is stable, so of two cells at one place
    // the later one stays behind the earlier, which the merge below relies on.
    if (!std::is_sorted(cells.cbegin(), cells.cend(), before<Cell>))
        std::stable_sort(cells.begin(), cells.end(), before<Cell>);
    // Duplicate places are kept here, and lower_bound in unusableReason finds the first of them.
    std::stable_sort(m_unusable.begin(), m_unusable.end(), before<UnusableCell>);
    const auto samePlace = [](const Cell &a, const Cell &b) { return a.row == b.row && a.column == b.column; };
    if (std::adjacent_find(cells.cbegin(), cells.cend(), samePlace) == cells.cend()) {
        m_cells = std::move(cells);
    } else {
        m_cells.reserve(cells.size());
        // Each cell replaces the last kept one at the same place. Example: (2,3,"a") then
        // (2,3,"b") keeps "b".
        for (Cell &cell : cells) {
            if (!m_cells.isEmpty() && samePlace(m_cells.last(), cell))
                m_cells.last() = std::move(cell);
            else
                m_cells.append(std::move(cell));
        }
    }
    // Runs after the merge, so a later empty cell erases earlier text: "a" then "" leaves no cell.
    m_cells.removeIf([](const Cell &cell) { return cell.text.isEmpty(); });
    // A list made with room to spare gives the room back; a little slack is not worth a copy.
    if (m_cells.capacity() > m_cells.size() + m_cells.size() / 4)
        m_cells.squeeze();

    // One entry per distinct row, holding the index of its first cell.
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        if (m_rowStarts.isEmpty() || m_rowStarts.last().row != m_cells.at(i).row)
            m_rowStarts.append({m_cells.at(i).row, i});
    }
    if (!m_cells.isEmpty())
        m_rowStarts.append({m_cells.last().row + 1, m_cells.size()});
    // Example: a last text row of 9 gives 10.
    m_textRowCount = m_cells.isEmpty() ? 0 : int(m_cells.last().row) + 1;
    m_rowCount = m_unusable.isEmpty() ? m_textRowCount : std::max(m_textRowCount, int(m_unusable.last().row) + 1);
}

QString XlsSheet::unusableReason(int row, int column) const
{
    const UnusableCell wanted{quint32(row), quint16(column), QString()};
    const auto found = std::lower_bound(m_unusable.cbegin(), m_unusable.cend(), wanted, before<UnusableCell>);
    return found != m_unusable.cend() && int(found->row) == row && int(found->column) == column ? found->reason
                                                                                                : QString();
}

QList<XlsSheet::RowStart>::const_iterator XlsSheet::rowStart(int row) const
{
    // Also covers an empty sheet, where the count is 0, so first() below is only reached when
    // entries exist.
    if (row < 0 || row >= m_textRowCount)
        return m_rowStarts.cend();
    // Most sheets have text in every row: the place the row would have then is tried before the search.
    const qint64 rowGuess = qint64(row) - qint64(m_rowStarts.first().row);
    if (rowGuess >= 0 && rowGuess < m_rowStarts.size() - 1 && m_rowStarts.at(rowGuess).row == quint32(row))
        return m_rowStarts.cbegin() + rowGuess;
    // The end entry is left out of the search, and the range test above ensures some real entry
    // has a row at or past `row`.
    const auto start = std::lower_bound(m_rowStarts.cbegin(), m_rowStarts.cend() - 1, quint32(row),
                                        [](const RowStart &entry, quint32 wanted) { return entry.row < wanted; });
    return start->row == quint32(row) ? start : m_rowStarts.cend();
}

std::span<const XlsSheet::Cell> XlsSheet::rowCells(int row) const
{
    const auto start = rowStart(row);
    if (start == m_rowStarts.cend())
        return {};
    return std::span<const Cell>(m_cells.constData() + start->firstCell, (start + 1)->firstCell - start->firstCell);
}

QString XlsSheet::text(int row, int column) const
{
    // Checked before the search, since cell columns are unsigned.
    if (column < 0)
        return QString();
    const std::span<const Cell> cells = rowCells(row);
    if (cells.empty())
        return QString();
    // A row's cells usually stand side by side: the place a cell would have then is tried before the search.
    const qsizetype guess = column - qsizetype(cells.front().column);
    if (guess >= 0 && guess < qsizetype(cells.size()) && cells[guess].column == column)
        return cells[guess].text;
    const auto found = std::lower_bound(cells.begin(), cells.end(), column,
                                        [](const Cell &cell, int wanted) { return cell.column < wanted; });
    return found != cells.end() && found->column == column ? found->text : QString();
}
