#pragma once

#include "data/DbRows.h"

#include <QAbstractTableModel>

// Shows rows read from the database in a grid (a snapshot: the grid does not follow later
// changes until it is given new rows).
class RowsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RowsTableModel(const QString &objectName, QObject *parent = nullptr);

    void setRows(DbRows rows);
    const DbRows &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    DbRows m_rows;
};
