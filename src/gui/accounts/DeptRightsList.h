#pragma once

#include <QList>
#include <QStringList>
#include <QTreeWidget>

// The rights list tlvDept: one tickable item per offered department, its caption the name and
// a hidden second column its id as decimal text, kept sorted by caption in Chinese collation.
class DeptRightsList : public QTreeWidget
{
    Q_OBJECT
public:
    explicit DeptRightsList(QWidget *parent = nullptr);

    // Sorted in at once; not ticked.
    void addDepartment(const QString &name, int id);
    void untickAll();
    // Ticks every item whose id text equals one of ids exactly.
    void tickListed(const QStringList &ids);

    // Ids of all items and of the ticked ones, first to last in the order shown.
    QList<int> offeredIds() const;
    QList<int> tickedIds() const;

    static QString idText(const QTreeWidgetItem *item) { return item->text(1); }
};
