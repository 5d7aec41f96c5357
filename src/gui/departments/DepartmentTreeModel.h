#pragma once

#include "records/DepartmentTree.h"

#include <QAbstractItemModel>

// The departments a user may see, as the trees and pickers show them: one node per department,
// its caption the name and its picture a folder. Several views may share one model; each keeps its
// own selection and expansion. Loading new departments resets the model, which clears every view's
// selection without telling anyone about a node that no longer exists.
class DepartmentTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role
    {
        IdRole = Qt::UserRole + 1, // Department.id
        ParentIdRole, // Department.pid; 0 for the root
    };

    explicit DepartmentTreeModel(QObject *parent = nullptr);

    void setDepartments(DepartmentTree departments);
    void clear() { setDepartments(DepartmentTree()); }
    const DepartmentTree &departments() const { return m_departments; }

    // The department behind a node; nullptr for an invalid index or one of another model. It
    // stays valid until the next load.
    const DepartmentNode *department(const QModelIndex &index) const;
    // The department's node; invalid when the tree does not show it.
    QModelIndex indexOf(int id) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QModelIndex indexAt(int position) const;

    DepartmentTree m_departments;
    // Positions in m_departments.nodes(): the nodes without a parent, and each node's children.
    QVector<int> m_topLevel;
    QVector<QVector<int>> m_children;
    // Each node's row below its parent.
    QVector<int> m_rows;
};
