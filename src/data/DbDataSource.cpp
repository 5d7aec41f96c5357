/*
 * A table model over a DbQuery it does not own. Every resultChanged resets the whole model, so
 * views ask again for rowCount, columnCount and data. Cells are shown as text through DbValues.
 */
#include "DbDataSource.h"

#include "DbValues.h"

DbDataSource::DbDataSource(DbQuery &query, const QString &objectName, QObject *parent)
    : QAbstractTableModel(parent), m_query(query)
{
    setObjectName(objectName);
    connect(&m_query, &DbQuery::resultChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int DbDataSource::rowCount(const QModelIndex &parent) const
{
    // A flat table: no cell has children.
    return parent.isValid() ? 0 : m_query.recordCount();
}

int DbDataSource::columnCount(const QModelIndex &parent) const
{
    // A closed query shows no columns, while rowCount still asks recordCount.
    return parent.isValid() || !m_query.isOpen() ? 0 : int(m_query.columnNames().size());
}

QVariant DbDataSource::data(const QModelIndex &index, int role) const
{
    // EditRole gives the same text, so an editor starts from the value shown.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return DbValues::toText(m_query.row(index.row()).at(index.column()));
}

QVariant DbDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section < m_query.columnNames().size())
        return m_query.columnNames().at(section);
    // Vertical headers, and horizontal sections past the names, show 1-based numbers: section 0
    // shows 1.
    return section + 1;
}

int DbDataSource::columnOf(const QString &name) const
{
    const QStringList &columns = m_query.columnNames();
    // A linear scan in which the first match wins when names repeat.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
