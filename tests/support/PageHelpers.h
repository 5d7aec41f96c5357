#pragma once

// Small helpers the page tests share: finding rows and nodes, ticking, clicking.

#include "AppFixture.h"
#include "gui/main/MainUnt.h"
#include "gui/ui/TitledPage.h"
#include "data/PersonFields.h"
#include "gui/employees/PersonFieldControls.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>

namespace PageHelpers {

// The employee lists are views over a model: their rows are read, ticked and found through it.

inline int rowCount(const QAbstractItemView *list)
{
    return list->model()->rowCount();
}

inline QStringList columnTexts(const QAbstractItemView *list, int column = 0)
{
    const QAbstractItemModel *model = list->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, column).data().toString());
    return texts;
}

// The first cell of the employee's row; invalid when the list shows no such employee.
inline QModelIndex rowOf(const QAbstractItemView *list, int personId)
{
    const QAbstractItemModel *model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, PersonFieldControls::listIdColumn()).data().toString() == QString::number(personId))
            return model->index(row, 0);
    }
    return {};
}

// Every cell of the row, hidden ones included, as the model gives them to the view.
inline QStringList rowTexts(const QModelIndex &row)
{
    QStringList texts;
    for (int column = 0; column < row.model()->columnCount(); ++column)
        texts.append(row.siblingAtColumn(column).data().toString());
    return texts;
}

inline Qt::CheckState tickOf(const QModelIndex &row)
{
    return Qt::CheckState(row.siblingAtColumn(0).data(Qt::CheckStateRole).toInt());
}

inline void tick(QAbstractItemView *list, const QList<int> &personIds)
{
    for (int id : personIds) {
        const QModelIndex row = rowOf(list, id);
        QVERIFY2(row.isValid(), qPrintable(QStringLiteral("no row for id %1").arg(id)));
        QVERIFY(list->model()->setData(row, Qt::Checked, Qt::CheckStateRole));
    }
}

// The department trees are views over a model: their nodes are found through it.

// The node at a path of captions from the top, "总公司/研发部/一组"; invalid when there is none.
inline QModelIndex findNode(const QAbstractItemView *tree, const QString &path)
{
    const QAbstractItemModel *model = tree->model();
    QModelIndex node;
    for (const QString &name : path.split(QLatin1Char('/'))) {
        QModelIndex found;
        for (int i = 0; i < model->rowCount(node) && !found.isValid(); ++i) {
            const QModelIndex candidate = model->index(i, 0, node);
            if (candidate.data().toString() == name)
                found = candidate;
        }
        if (!found.isValid())
            return {};
        node = found;
    }
    return node;
}

// The first node with the caption, at any depth; invalid when there is none.
inline QModelIndex nodeNamed(const QAbstractItemView *tree, const QString &name)
{
    const QAbstractItemModel *model = tree->model();
    const QModelIndexList found
        = model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

// Every node's caption, each before its children, in the order the tree shows them.
inline QStringList nodeCaptions(const QAbstractItemView *tree, const QModelIndex &below = {})
{
    QStringList captions;
    for (int i = 0; i < tree->model()->rowCount(below); ++i) {
        const QModelIndex node = tree->model()->index(i, 0, below);
        captions << node.data().toString() << nodeCaptions(tree, node);
    }
    return captions;
}

// The captions of a node's children; none for no node.
inline QStringList childNames(const QAbstractItemView *tree, const QModelIndex &node)
{
    QStringList names;
    for (int i = 0; node.isValid() && i < tree->model()->rowCount(node); ++i)
        names << tree->model()->index(i, 0, node).data().toString();
    return names;
}

// Clicks the row or node the way a user does: the view must be on screen.
inline void clickAt(QAbstractItemView *view, const QRect &cell)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// A user's double click starts with a click.
inline void doubleClickAt(QAbstractItemView *view, const QRect &cell)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

inline void clickItem(QTreeWidget *view, QTreeWidgetItem *item)
{
    QVERIFY(item);
    view->scrollToItem(item);
    clickAt(view, view->visualItemRect(item));
}

inline void doubleClickItem(QTreeWidget *view, QTreeWidgetItem *item)
{
    QVERIFY(item);
    view->scrollToItem(item);
    doubleClickAt(view, view->visualItemRect(item));
}

// The same for a row of a list, found by rowOf.
inline void clickItem(QAbstractItemView *view, const QModelIndex &row)
{
    QVERIFY(row.isValid());
    view->scrollTo(row);
    clickAt(view, view->visualRect(row));
}

inline void doubleClickItem(QAbstractItemView *view, const QModelIndex &row)
{
    QVERIFY(row.isValid());
    view->scrollTo(row);
    doubleClickAt(view, view->visualRect(row));
}

// Clicks the tick box in front of a row of a list, where the view's style draws it.
inline void clickTickBox(QAbstractItemView *view, const QModelIndex &row)
{
    QVERIFY(row.isValid());
    view->scrollTo(row);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(row.siblingAtColumn(0));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.checkState = tickOf(row);
    option.text = row.siblingAtColumn(0).data().toString();
    option.index = row.siblingAtColumn(0);
    option.widget = view;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QVERIFY(!box.isEmpty());
    clickAt(view, box);
}

inline void clickButton(AppFixture &fixture, const char *name)
{
    auto *button = fixture.find<QPushButton>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QVERIFY2(button->isEnabled(), name);
    button->click();
}

inline QString messagePanel(AppFixture &fixture)
{
    return fixture.mainFrm().statusPanel(2)->text();
}

inline QString currentPageName(AppFixture &fixture)
{
    return fixture.mainFrm().currentPage()->objectName();
}

} // namespace PageHelpers
