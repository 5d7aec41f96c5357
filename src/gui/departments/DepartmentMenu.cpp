/*
 * Builds one popup menu of three commands and shows it on the item views passed to attachTo. Each
 * attached view asks for a custom context menu, gets a filter on its viewport that drops
 * right-button mouse events, and pops the menu up at the point it reports. allowEditing turns all
 * three commands on or off together.
 */
#include "DepartmentMenu.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QAbstractItemView>

namespace {
// Keeps a right click from selecting the node under the mouse: the menu's commands act on
// the selection of TeTVBM, which must stay what the user chose.
class RightClickKeepsSelection : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Press, release and double click are all dropped for the right button, so none of them
        // can move the view's selection. The menu still opens because Qt sends a separate
        // context-menu event, which this filter lets through.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
                return true;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

DepartmentMenu::DepartmentMenu(QWidget *owner) : QObject(owner)
{
    TPMMyLX = new QMenu(owner);
    TPMMyLX->setObjectName(QStringLiteral("TPMMyLX"));
    AddMyLXLB = TPMMyLX->addAction(QStringLiteral("添加类别"));
    AddMyLXLB->setObjectName(QStringLiteral("AddMyLXLB"));
    UpdateMyLXLB = TPMMyLX->addAction(QStringLiteral("修改类别"));
    UpdateMyLXLB->setObjectName(QStringLiteral("UpdateMyLXLB"));
    DeleteMyLXLB = TPMMyLX->addAction(QStringLiteral("删除类别"));
    DeleteMyLXLB->setObjectName(QStringLiteral("DeleteMyLXLB"));
}

void DepartmentMenu::attachTo(QAbstractItemView *tree)
{
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter goes on the viewport because an item view receives its mouse events there. Its
    // parent is the tree, so it is deleted along with the tree.
    tree->viewport()->installEventFilter(new RightClickKeepsSelection(tree));
    // The position is in viewport coordinates, so it is mapped from the viewport. Using the menu
    // as the context ends the connection if the menu is destroyed first.
    connect(tree, &QWidget::customContextMenuRequested, TPMMyLX,
            [this, tree](const QPoint &at) { TPMMyLX->popup(tree->viewport()->mapToGlobal(at)); });
}

void DepartmentMenu::allowEditing(bool allowed)
{
    DeleteMyLXLB->setEnabled(allowed);
    UpdateMyLXLB->setEnabled(allowed);
    AddMyLXLB->setEnabled(allowed);
}
