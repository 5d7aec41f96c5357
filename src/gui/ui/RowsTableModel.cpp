/*
 * Shows a DbRows snapshot as a flat table; setRows swaps in a whole new snapshot inside a model
 * reset, so that views reread every row and column, and each cell is its value turned to text by
 * DbValues.
 */
#include "RowsTableModel.h"

#include "data/DbValues.h"

RowsTableModel::RowsTableModel(const QString &objectName, QObject *parent) : QAbstractTableModel(parent)
{
    setObjectName(objectName);
}

void RowsTableModel::setRows(DbRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int RowsTableModel::rowCount(const QModelIndex &parent) const
{
    // Child indexes have no rows or columns, which keeps the model flat for views that could show
    // trees.
    return parent.isValid() ? 0 : m_rows.size();
}

int RowsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.columnNames().size());
}

QVariant RowsTableModel::data(const QModelIndex &index, int role) const
{
    // Only the display and edit roles have text; every other role gets an empty value.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return DbValues::toText(m_rows.row(index.row()).at(index.column()));
}

QVariant RowsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section < m_rows.columnNames().size())
        return m_rows.columnNames().at(section);
    // Vertical headers, and horizontal sections past the last column name, show the 1-based
    // section number.
    return section + 1;
}
