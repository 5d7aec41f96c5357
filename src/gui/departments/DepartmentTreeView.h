#pragma once

#include "records/DepartmentTree.h"

#include <QTreeView>

#include <optional>

class DepartmentTreeModel;

// A view of the department tree with the look every department tree shares: no header, a
// folder before each name, one node selected at a time, captions read-only unless a page makes
// them editable.
class DepartmentTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit DepartmentTreeView(const QString &objectName, QWidget *parent = nullptr);

    void setDepartmentModel(DepartmentTreeModel *model);
    DepartmentTreeModel *departmentModel() const { return m_model; }

    // The selected node, and the department behind it; nothing when no node is selected.
    QModelIndex selectedNode() const;
    std::optional<DepartmentNode> selectedDepartment() const;
    std::optional<DepartmentNode> currentDepartment() const;

    // Selecting a node expands it and collapses the one selected before, unless that one holds
    // the new node (the pickers).
    void setSingleExpand(bool on) { m_singleExpand = on; }

signals:
    // The current node changed; empty when the tree no longer has one.
    void currentDepartmentChanged(const std::optional<DepartmentNode> &department);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    std::optional<DepartmentNode> departmentAt(const QModelIndex &index) const;

    DepartmentTreeModel *m_model = nullptr;
    bool m_singleExpand = false;
};

// The department picker that floats under a department's name (the editor's and the import's):
// it opens fully expanded, a double click picks the selected department and closes it, Escape
// closes it without picking.
class DepartmentPicker : public DepartmentTreeView
{
    Q_OBJECT
public:
    explicit DepartmentPicker(const QString &objectName, QWidget *parent);

    // Shows the picker just below the field, over whatever lies there, and gives it the focus.
    void popUnder(const QWidget *field);

signals:
    void departmentPicked(const DepartmentNode &department);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
};
