/*
 * Keeps a tickable list of departments, the name in column 0 and the id as text in hidden column
 * 1. With sorting on and DepartmentItem comparing names by Chinese collation, each added
 * department lands in pinyin order at once. Ticks are set through untickAll and tickListed and
 * read back as ids.
 */
#include "DeptRightsList.h"

#include "accounts/UserStore.h"

#include <QCollator>
#include <QHeaderView>

namespace {

const QCollator &chineseCollation()
{
    static const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    return collator;
}

// Compares captions as the system's Chinese collation does (pinyin order), not by code point.
class DepartmentItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem &other) const override
    {
        // Collates the two captions on every comparison; no keys are stored.
        return chineseCollation().compare(text(0), other.text(0)) < 0;
    }
};

} // namespace

DeptRightsList::DeptRightsList(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setColumnWidth(0, 145);
    setColumnHidden(1, true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With sorting on, addTopLevelItem places each new item straight into its sorted position.
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
}

void DeptRightsList::addDepartment(const QString &name, int id)
{
    // The id is stored as decimal text, for example 12 as "12", and read back with toInt.
    auto *item = new DepartmentItem(QStringList{name, QString::number(id)});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    addTopLevelItem(item);
}

void DeptRightsList::untickAll()
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

void DeptRightsList::tickListed(const QStringList &ids)
{
    // Only ticks: items that are not listed keep their current state, so call untickAll first to
    // get exactly the listed set.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = topLevelItem(i);
        // Whether an id matches is decided by UserStore::DeptInList on the item's id text.
        if (UserStore::DeptInList(idText(item), ids))
            item->setCheckState(0, Qt::Checked);
    }
}

QList<int> DeptRightsList::offeredIds() const
{
    QList<int> ids;
    for (int i = 0; i < topLevelItemCount(); ++i)
        ids.append(idText(topLevelItem(i)).toInt());
    return ids;
}

QList<int> DeptRightsList::tickedIds() const
{
    QList<int> ids;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->checkState(0) == Qt::Checked)
            ids.append(idText(topLevelItem(i)).toInt());
    }
    return ids;
}
