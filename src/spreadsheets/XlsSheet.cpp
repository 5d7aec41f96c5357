#include "XlsSheet.h"

#include <algorithm>

namespace {

bool before(const XlsSheet::Cell &a, const XlsSheet::Cell &b)
{
    return a.row != b.row ? a.row < b.row : a.column < b.column;
}

} // namespace

XlsSheet::XlsSheet(QString name, QList<Cell> cells)
    : m_name(std::move(name))
{
    std::stable_sort(cells.begin(), cells.end(), before);
    m_cells.reserve(cells.size());
    for (Cell &cell : cells) {
        if (!m_cells.isEmpty() && m_cells.last().row == cell.row && m_cells.last().column == cell.column)
            m_cells.last() = std::move(cell);
        else
            m_cells.append(std::move(cell));
    }
    m_cells.removeIf([](const Cell &cell) { return cell.text.isEmpty(); });

    if (!m_cells.isEmpty())
        m_rowStarts.resize(m_cells.last().row + 2);
    qsizetype next = 0;
    for (int row = 0; row < rowCount(); ++row) {
        m_rowStarts[row] = next;
        while (next < m_cells.size() && m_cells.at(next).row == row)
            ++next;
    }
    m_rowStarts.last() = m_cells.size();
}

QString XlsSheet::text(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    const auto first = m_cells.cbegin() + m_rowStarts.at(row);
    const auto last = m_cells.cbegin() + m_rowStarts.at(row + 1);
    const auto found = std::lower_bound(first, last, column,
                                        [](const Cell &cell, int wanted) { return cell.column < wanted; });
    return found != last && found->column == column ? found->text : QString();
}
