#pragma once

#include "TreeData.h"

#include <QObject>
#include <QPointer>
#include <QTreeWidget>

class DbQuery;
class TDataModuleSMS;

// The three department trees of the main window, each restricted to what the current user may
// see: TeTVBM on the employee page, and the pickers TTVImport (import) and TTVLB (editor).
class DeptTrees : public QObject
{
    Q_OBJECT
public:
    DeptTrees(TDataModuleSMS &data, QTreeWidget *bmTree, QTreeWidget *importTree, QTreeWidget *lbTree,
              QObject *parent = nullptr);
    ~DeptTrees() override;

    // Builds the subtree below parentNode, or the whole tree from its root when parentNode is null.
    void LoadDeptTree(QTreeWidget *tree, QTreeWidgetItem *parentNode, TreeDataList &list);
    static void FreeTreeData(TreeDataList &list);

    // The main window's first load: TeTVBM, TTVImport, TTVLB; TeTVBM expanded.
    void initialLoad();
    // After a department change: release, clear, load and expand all three. No node stays selected.
    void ReloadDeptTrees();
    // When the main window closes.
    void freeAll();

    TreeDataList BMTreeData;
    TreeDataList ImportTreeData;
    TreeDataList LBTreeData;

    QTreeWidget *bmTree() const { return m_bmTree; }
    QTreeWidget *importTree() const { return m_importTree; }
    QTreeWidget *lbTree() const { return m_lbTree; }

    // The node selected in a tree and its record; nullptr when none is.
    static QTreeWidgetItem *selectedNode(const QTreeWidget *tree);
    static TTreeData *selectedRecord(const QTreeWidget *tree);

    // Look shared by the three trees: indent, node pictures, read-only captions.
    static void styleTree(QTreeWidget *tree);
    // Selecting a node expands it and collapses the one selected before (the pickers).
    static void makeSingleExpand(QTreeWidget *tree);

signals:
    // Before a tree's nodes are cleared and after they are rebuilt; handlers that react to a
    // selection change must not read records in between.
    void reloadStarted();
    void reloadFinished();

private:
    void clearNodes(QTreeWidget *tree);
    // TeTVBM, then TTVImport, then TTVLB, each from its root.
    void loadAllTrees();
    // A node for the query's current row, its record appended to the list.
    QTreeWidgetItem *addNode(QTreeWidget *tree, QTreeWidgetItem *parentNode, const DbQuery &row, int pid,
                             TreeDataList &list);

    TDataModuleSMS &m_data;
    QPointer<QTreeWidget> m_bmTree;
    QPointer<QTreeWidget> m_importTree;
    QPointer<QTreeWidget> m_lbTree;
};
