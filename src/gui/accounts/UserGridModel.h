#pragma once

#include "accounts/UserStore.h"

#include <QAbstractTableModel>
#include <QList>

// The user grid: number, name and kind of every user, as the store gives them. The stored
// password never reaches the page.
class UserGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setUsers(QList<UserRow> users);
    const UserRow &user(int row) const { return m_users.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<UserRow> m_users;
};
