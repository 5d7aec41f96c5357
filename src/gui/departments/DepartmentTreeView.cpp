/*
 * Gives every department tree the same look and maps its indexes to copies of DepartmentNode
 * through the typed model. Whenever the current node changes, the view can expand it and collapse
 * the previous one, and it always emits currentDepartmentChanged. DepartmentPicker stays hidden
 * until popUnder places it under a field. A double click emits departmentPicked for the selection
 * and hides it, and Escape only hides it.
 */
#include "DepartmentTreeView.h"

#include "DepartmentTreeModel.h"

#include <QKeyEvent>

DepartmentTreeView::DepartmentTreeView(const QString &objectName, QWidget *parent) : QTreeView(parent)
{
    setObjectName(objectName);
    setHeaderHidden(true);
    setIndentation(35);
    setIconSize(QSize(24, 24));
    // Captions start read-only. A page that wants editing has to set edit triggers itself.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void DepartmentTreeView::setDepartmentModel(DepartmentTreeModel *model)
{
    // The typed pointer is kept so lookups can reach department(). A null model makes every lookup
    // return nothing.
    m_model = model;
    setModel(model);
}

QModelIndex DepartmentTreeView::selectedNode() const
{
    // The selection model is null until a model is set. With single selection and one column, at
    // most one index can be selected.
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

std::optional<DepartmentNode> DepartmentTreeView::departmentAt(const QModelIndex &index) const
{
    const DepartmentNode *node = m_model ? m_model->department(index) : nullptr;
    if (!node)
        return std::nullopt;
    // A copy is returned, so the value stays valid after the next load. The model's pointer does
    // not.
    return *node;
}

std::optional<DepartmentNode> DepartmentTreeView::selectedDepartment() const
{
    return departmentAt(selectedNode());
}

std::optional<DepartmentNode> DepartmentTreeView::currentDepartment() const
{
    return departmentAt(currentIndex());
}

void DepartmentTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base class runs first so the view's current index is already updated before any
    // expanding.
    QTreeView::currentChanged(current, previous);
    if (m_singleExpand) {
        bool previousHoldsCurrent = false;
        // Walks up from the new node. If the previous node is one of its ancestors, that node
        // stays open. For example, going from A to A/B leaves A expanded, but going from A/B to C
        // collapses A/B.
        for (QModelIndex up = current.parent(); up.isValid() && !previousHoldsCurrent; up = up.parent())
            previousHoldsCurrent = up == previous;
        if (previous.isValid() && previous != current && !previousHoldsCurrent)
            collapse(previous);
        if (current.isValid())
            expand(current);
    }
    // Emitted whether or not single expand is on. It carries nothing when current is invalid, as
    // after a model reset.
    emit currentDepartmentChanged(departmentAt(current));
}

DepartmentPicker::DepartmentPicker(const QString &objectName, QWidget *parent) : DepartmentTreeView(objectName, parent)
{
    setFixedSize(149, 210);
    setSingleExpand(true);
    // Stays hidden until popUnder shows it.
    hide();
    connect(this, &QAbstractItemView::doubleClicked, this, [this] {
        // Acts on the selection, not on the clicked index. With nothing selected, the picker stays
        // open and emits nothing.
        if (const std::optional<DepartmentNode> department = selectedDepartment()) {
            emit departmentPicked(*department);
            hide();
        }
    });
}

void DepartmentPicker::popUnder(const QWidget *field)
{
    // mapTo needs the picker's parent to be an ancestor of the field. The picker's top-left corner
    // lands at the field's bottom-left corner.
    move(field->mapTo(parentWidget(), QPoint(0, field->height())));
    expandAll();
    show();
    // Brought to the front so it covers the sibling widgets under the field.
    raise();
    setFocus();
}

void DepartmentPicker::keyReleaseEvent(QKeyEvent *event)
{
    // The key still goes on to the base class after the picker hides.
    if (event->key() == Qt::Key_Escape)
        hide();
    DepartmentTreeView::keyReleaseEvent(event);
}
