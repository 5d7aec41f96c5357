#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include "DbQuery.h"

// Shows an open query's rows in a grid; follows the query each time it is reopened.
class DbDataSource : public QAbstractTableModel
{
    Q_OBJECT
public:
    DbDataSource(DbQuery &query, const QString &objectName, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The column of the result with this name (ignoring case), or -1.
    int columnOf(const QString &name) const;
    DbQuery &query() const { return m_query; }

private:
    DbQuery &m_query;
};
