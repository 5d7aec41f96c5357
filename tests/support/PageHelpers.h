#pragma once

// Small helpers the page tests share: finding rows and nodes, ticking, clicking.

#include "AppFixture.h"
#include "app/MainUnt.h"
#include "ui/TitledPage.h"
#include "data/PersonFields.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace PageHelpers {

inline QStringList columnTexts(const QTreeWidget *list, int column = 0)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.append(list->topLevelItem(i)->text(column));
    return texts;
}

inline QTreeWidgetItem *rowOf(const QTreeWidget *list, int personId)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = list->topLevelItem(i);
        if (row->text(PersonFields::listIdColumn()) == QString::number(personId))
            return row;
    }
    return nullptr;
}

inline void tick(QTreeWidget *list, const QList<int> &personIds)
{
    for (int id : personIds) {
        QTreeWidgetItem *row = rowOf(list, id);
        QVERIFY2(row, qPrintable(QStringLiteral("no row for id %1").arg(id)));
        row->setCheckState(0, Qt::Checked);
    }
}

// The node at a path of captions from the top, "总公司/研发部/一组"; nullptr when there is none.
inline QTreeWidgetItem *findNode(const QTreeWidget *tree, const QString &path)
{
    QTreeWidgetItem *node = nullptr;
    for (const QString &name : path.split(QLatin1Char('/'))) {
        QTreeWidgetItem *found = nullptr;
        const int count = node ? node->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem *candidate = node ? node->child(i) : tree->topLevelItem(i);
            if (candidate->text(0) == name)
                found = candidate;
        }
        if (!found)
            return nullptr;
        node = found;
    }
    return node;
}

inline QTreeWidgetItem *nodeNamed(const QTreeWidget *tree, const QString &name)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Clicks the row or node the way a user does: the view must be on screen.
inline void clickItem(QTreeWidget *view, QTreeWidgetItem *item)
{
    QVERIFY(item);
    view->scrollToItem(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(item).center());
}

inline void doubleClickItem(QTreeWidget *view, QTreeWidgetItem *item)
{
    QVERIFY(item);
    view->scrollToItem(item);
    const QPoint at = view->visualItemRect(item).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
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
