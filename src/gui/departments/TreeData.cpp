/*
 * Links a QTreeWidgetItem to a TTreeData record by storing the record's address as an integer in
 * column 0 under a user role. record() reads that address back.
 */
#include "TreeData.h"

#include <QTreeWidgetItem>

namespace TreeNode {

namespace {
constexpr int kRecordRole = Qt::UserRole + 1;
}

TTreeData *record(const QTreeWidgetItem *node)
{
    if (!node)
        return nullptr;
    // An item with no attached record yields 0, and so nullptr. The node never owns the record.
    return reinterpret_cast<TTreeData *>(node->data(0, kRecordRole).value<quintptr>());
}

void attach(QTreeWidgetItem *node, TTreeData *record)
{
    node->setData(0, kRecordRole, QVariant::fromValue(reinterpret_cast<quintptr>(record)));
}

} // namespace TreeNode
