/*
 * Serves a flat, read-only table over a list of UserRow values, one row per user and three
 * columns. setUsers swaps the whole list inside a model reset, so attached views drop their rows
 * and selection at once. Only the display role is answered.
 */
#include "UserGridModel.h"

namespace {
// The enum order fixes the column order in both data() and headerData(); ColumnCount must stay
// last to count the columns.
enum Column
{
    Number,
    Name,
    Kind,
    ColumnCount
};
} // namespace

void UserGridModel::setUsers(QList<UserRow> users)
{
    beginResetModel();
    m_users = std::move(users);
    endResetModel();
}

int UserGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent, which is any cell, has no children.
    return parent.isValid() ? 0 : int(m_users.size());
}

int UserGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UserGridModel::data(const QModelIndex &index, int role) const
{
    // The row bound keeps an index taken before a reset from reading past the list.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_users.size())
        return {};
    const UserRow &user = m_users.at(index.row());
    switch (index.column()) {
    case Number:
        return user.number;
    case Name:
        return user.name;
    case Kind:
        // As stored: 1 administrator, 0 ordinary user.
        return QString::number(user.kind);
    }
    return {};
}

QVariant UserGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Number:
        return QStringLiteral("用户编号");
    case Name:
        return QStringLiteral("用户姓名");
    case Kind:
        return QStringLiteral("用户类型");
    }
    return {};
}
