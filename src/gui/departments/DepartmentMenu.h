#pragma once

#include <QObject>

class QAction;
class QMenu;
class QAbstractItemView;
class QWidget;

// The popup menu TPMMyLX shared by the three department trees. Its commands act on the node
// selected in TeTVBM, whichever tree it was opened on.
class DepartmentMenu : public QObject
{
    Q_OBJECT
public:
    explicit DepartmentMenu(QWidget *owner);

    // Opens on a right click without changing the tree's selection.
    void attachTo(QAbstractItemView *tree);
    void allowEditing(bool allowed);

    QMenu *menu() const { return TPMMyLX; }
    QAction *addAction() const { return AddMyLXLB; }
    QAction *updateAction() const { return UpdateMyLXLB; }
    QAction *deleteAction() const { return DeleteMyLXLB; }

private:
    QMenu *TPMMyLX;
    QAction *AddMyLXLB;
    QAction *UpdateMyLXLB;
    QAction *DeleteMyLXLB;
};
