#pragma once

#include "TreeData.h"

#include <QObject>
#include <QPointer>
#include <QTreeWidget>

class DepartmentTree;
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

    // Builds the tree's nodes for the departments, a record in the list for each; without a
    // root department the user is told and the tree stays empty.
    static void LoadDeptTree(QTreeWidget *tree, const DepartmentTree &departments, TreeDataList &list);
    static void FreeTreeData(TreeDataList &list);

    // A further tree showing the same departments, for a page that only picks one (TTVStat of the
    // statistics page): loaded, expanded and released with the three.
    void addPickerTree(QTreeWidget *tree);

    // The main window's load when it is shown: TeTVBM, TTVImport, TTVLB; TeTVBM expanded.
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
    // The nodes go before their records, with the trees' notifications held, so no handler can
    // reach a released record.
    void clearAll();
    static void clearNodes(QTreeWidget *tree);
    // TeTVBM, then TTVImport, then TTVLB, from one reading of the departments.
    void loadAllTrees();

    TDataModuleSMS &m_data;
    QPointer<QTreeWidget> m_bmTree;
    QPointer<QTreeWidget> m_importTree;
    QPointer<QTreeWidget> m_lbTree;
    struct PickerTree
    {
        QPointer<QTreeWidget> tree;
        TreeDataList records;
    };
    std::vector<PickerTree> m_pickerTrees;
};
