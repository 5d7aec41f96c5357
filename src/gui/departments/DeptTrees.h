#pragma once

#include "DepartmentTreeView.h"

#include <QObject>
#include <QPointer>

#include <vector>

class DepartmentTreeModel;
class Session;

// The department trees of the main window, each restricted to what the user signed in may see:
// TeTVBM on the employee page, the pickers TTVImport (import) and TTVLB (editor), and the trees
// of pages that only pick a department. All of them show one model, read once per load.
class DeptTrees : public QObject
{
    Q_OBJECT
public:
    DeptTrees(const Session &session, DepartmentTreeView *bmTree, DepartmentTreeView *importTree,
              DepartmentTreeView *lbTree, QObject *parent = nullptr);
    ~DeptTrees() override;

    // Gives the model the departments; without a root department the user is told and the
    // model stays empty.
    static void LoadDeptTree(DepartmentTreeModel &model, const DepartmentTree &departments);

    // A further tree showing the same departments, for a page that only picks one (TTVStat of the
    // statistics page): expanded after every load.
    void addPickerTree(DepartmentTreeView *tree);

    // The main window's load when it is shown; TeTVBM expanded.
    void initialLoad();
    // After a department change: load again and expand every tree. No node stays selected.
    void ReloadDeptTrees();
    // When the main window closes: the trees are emptied.
    void freeAll();

    DepartmentTreeModel &model() const { return *m_model; }
    DepartmentTreeView *bmTree() const { return m_bmTree; }
    DepartmentTreeView *importTree() const { return m_importTree; }
    DepartmentTreeView *lbTree() const { return m_lbTree; }

signals:
    // Around a load; handlers that react to a selection change hold back in between.
    void reloadStarted();
    void reloadFinished();

private:
    void loadAll();

    const Session &m_session;
    DepartmentTreeModel *m_model;
    QPointer<DepartmentTreeView> m_bmTree;
    QPointer<DepartmentTreeView> m_importTree;
    QPointer<DepartmentTreeView> m_lbTree;
    std::vector<QPointer<DepartmentTreeView>> m_pickerTrees;
};
