#pragma once

#include <QString>
#include <memory>
#include <vector>

class QTreeWidgetItem;

// The record behind one department tree node.
struct TTreeData
{
    int PID = 0; // the parent department's ID; 0 for the root
    int ID = 0;
    QString Name; // as it was when the tree was loaded
};

// The records of one tree. The list owns them; each is carried by exactly one node.
using TreeDataList = std::vector<std::unique_ptr<TTreeData>>;

namespace TreeNode {
// The record a node carries; nullptr for no node.
TTreeData *record(const QTreeWidgetItem *node);
void attach(QTreeWidgetItem *node, TTreeData *record);
} // namespace TreeNode
