#include "DepartmentEditor.h"

#include "AddPersonUnt.h"
#include "DepartmentMenu.h"
#include "DepartmentTreeModel.h"
#include "DeptTrees.h"
#include "accounts/Session.h"
#include "records/DepartmentStore.h"
#include "gui/ui/HandlerGuard.h"
#include "gui/ui/Messages.h"
#include "data/Database.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <functional>
#include <cassert>

// Hands a confirmed caption edit over instead of writing it into the node, so the handler sees
// the old caption, and the new one reaches the screen only through the reload. The handover is
// queued: it runs once the editor has closed, whichever way the edit was confirmed (Enter, or
// the editor losing the focus); Escape closes the editor without confirming.
class RenameDelegate : public QStyledItemDelegate
{
public:
    using Confirmed = std::function<void(const QPersistentModelIndex &index, const QString &text)>;

    RenameDelegate(QObject *parent, Confirmed confirmed)
        : QStyledItemDelegate(parent), m_confirmed(std::move(confirmed))
    {
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        const auto *edit = qobject_cast<QLineEdit *>(editor);
        if (!edit)
            return;
        QMetaObject::invokeMethod(
            const_cast<RenameDelegate *>(this),
            [this, node = QPersistentModelIndex(index), text = edit->text()] { m_confirmed(node, text); },
            Qt::QueuedConnection);
    }

private:
    Confirmed m_confirmed;
};

namespace {
bool isWithin(const QWidget *widget, const QWidget *container)
{
    return widget && (widget == container || container->isAncestorOf(widget));
}
} // namespace

DepartmentEditor::DepartmentEditor(const Session &session, DeptTrees &trees, DepartmentMenu &menu, QObject *parent)
    : QObject(parent), m_database(session.database()), m_session(session), m_trees(trees)
{
    connect(menu.addAction(), &QAction::triggered, this, guarded([this] { AddMyLXLBClick(); }));
    connect(menu.updateAction(), &QAction::triggered, this, guarded([this] { UpdateMyLXLBClick(); }));
    connect(menu.deleteAction(), &QAction::triggered, this, guarded([this] { DeleteMyLXLBClick(); }));

    m_renameDelegate = new RenameDelegate(tree(), [this](const QPersistentModelIndex &index, const QString &text) {
        runGuarded([&] {
            // The trees may have been rebuilt since the edit was confirmed; then there is no node.
            if (index.isValid())
                TeTVBMEdited(index, text);
        });
    });
    tree()->setItemDelegate(m_renameDelegate);

    // The caption editor lives inside the tree, so moving into it is not leaving the tree.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (isWithin(old, tree()) && !isWithin(now, tree()))
            runGuarded([this] { TeTVBMExit(); });
    });
}

void DepartmentEditor::setAddDialog(TAddPersonFrm *dialog)
{
    m_addDialog = dialog;
}

DepartmentTreeView *DepartmentEditor::tree() const
{
    return m_trees.bmTree();
}

void DepartmentEditor::setRenaming(bool editable)
{
    tree()->setEditTriggers(editable ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
}

void DepartmentEditor::AddMyLXLBClick()
{
    if (!tree()->selectedNode().isValid()) {
        Messages::refuse(QStringLiteral("您需要选中上级类别之后，才能添加新的类别！"));
        return;
    }
    // Made with the editor.
    assert(m_addDialog);
    m_addDialog->exec();
}

void DepartmentEditor::UpdateMyLXLBClick()
{
    // Without a selected node there is nothing to rename, and the tree stays read-only.
    const QModelIndex node = tree()->selectedNode();
    if (!node.isValid())
        return;
    setRenaming(true);
    tree()->edit(node);
}

void DepartmentEditor::TeTVBMEdited(const QModelIndex &node, const QString &text)
{
    const QString oldText = node.data().toString();
    DepartmentStore(m_session).rename(node.data(DepartmentTreeModel::IdRole).toInt(), text);
    setRenaming(false);
    // The node is gone after this.
    m_trees.ReloadDeptTrees();
    emit departmentRenamed();
    Messages::information(QStringLiteral("您已经成功地将") + oldText + QStringLiteral("更改为") + text);
}

void DepartmentEditor::TeTVBMExit()
{
    setRenaming(false);
}

void DepartmentEditor::DeleteMyLXLBClick()
{
    const QModelIndex node = tree()->selectedNode();
    const std::optional<DepartmentNode> department = tree()->selectedDepartment();
    if (!department) {
        Messages::refuse(QStringLiteral("您需要选中类别之后，才能删除类别！"));
        return;
    }
    if (tree()->model()->rowCount(node) > 0) {
        Messages::refuse(QStringLiteral("删除错误！请先删除该类别下的子类别，再删除该类别！"));
        return;
    }
    if (department->pid == 0) {
        Messages::refuse(QStringLiteral("删除错误！根结点只能修改，不能删除！"));
        return;
    }
    if (!Messages::confirm(QStringLiteral("删除[") + department->name
                           + QStringLiteral("]时，该分类下的所有联系人都将删除，您确认吗？")))
        return;

    const int departmentId = department->id;
    const QString &name = department->name;
    try {
        DepartmentStore(m_session).deleteWithEmployees(departmentId);
    } catch (const DatabaseMovedError &) {
        throw;
    } catch (const DbError &) {
        // The transaction was rolled back: the department and its employees are both still there,
        // and the panel says the deletion failed.
        emit message(QStringLiteral("删除") + name + QStringLiteral("时发生未知错误！"));
        return;
    }
    // The deletion is done; a failure from here on is reported as what it is, not as a failed deletion.
    m_trees.ReloadDeptTrees();
    emit departmentDeleted();
    Messages::beep();
    emit message(QStringLiteral("您已经成功地删除了") + name + QStringLiteral("下的所有类别和人员！"));
}
