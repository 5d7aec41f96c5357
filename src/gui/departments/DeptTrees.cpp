#include "DeptTrees.h"

#include "DepartmentTreeModel.h"
#include "accounts/Session.h"
#include "data/Database.h"
#include "records/DepartmentStore.h"
#include "gui/ui/Messages.h"

namespace {

const QString kNoRoot = QStringLiteral("该父结点不存在!");

// Announces the end of a load even when a database error ends it early, so that whoever held
// back its reactions to selection changes resumes them.
class ReloadWindow
{
public:
    explicit ReloadWindow(DeptTrees &trees) : m_trees(trees) { emit m_trees.reloadStarted(); }
    ~ReloadWindow() { emit m_trees.reloadFinished(); }
    ReloadWindow(const ReloadWindow &) = delete;
    ReloadWindow &operator=(const ReloadWindow &) = delete;

private:
    DeptTrees &m_trees;
};

} // namespace

DeptTrees::DeptTrees(const Session &session, DepartmentTreeView *bmTree, DepartmentTreeView *importTree,
                     DepartmentTreeView *lbTree, QObject *parent)
    : QObject(parent), m_session(session), m_model(new DepartmentTreeModel(this)), m_bmTree(bmTree),
      m_importTree(importTree), m_lbTree(lbTree)
{
    for (DepartmentTreeView *tree : {bmTree, importTree, lbTree})
        tree->setDepartmentModel(m_model);
}

DeptTrees::~DeptTrees()
{
    // The views may outlive the trees: they must not keep showing a released model.
    for (DepartmentTreeView *tree : {m_bmTree.data(), m_importTree.data(), m_lbTree.data()}) {
        if (tree)
            tree->setDepartmentModel(nullptr);
    }
    for (const QPointer<DepartmentTreeView> &tree : m_pickerTrees) {
        if (tree)
            tree->setDepartmentModel(nullptr);
    }
}

void DeptTrees::LoadDeptTree(DepartmentTreeModel &model, const DepartmentTree &departments)
{
    if (!departments.hasRoot())
        Messages::error(kNoRoot);
    model.setDepartments(departments);
}

void DeptTrees::addPickerTree(DepartmentTreeView *tree)
{
    tree->setDepartmentModel(m_model);
    m_pickerTrees.emplace_back(tree);
}

void DeptTrees::loadAll()
{
    // Emptied first: a failed read leaves no tree showing departments that may be gone.
    m_model->clear();
    const DepartmentTree departments = DepartmentStore(m_session).loadVisibleTree(m_session.user().number);
    LoadDeptTree(*m_model, departments);
    // TeTVBM, TTVImport and TTVLB have always each told the user that there is no root.
    if (!departments.hasRoot()) {
        Messages::error(kNoRoot);
        Messages::error(kNoRoot);
    }
    for (const QPointer<DepartmentTreeView> &tree : m_pickerTrees) {
        if (tree)
            tree->expandAll();
    }
}

void DeptTrees::initialLoad()
{
    const ReloadWindow window(*this);
    loadAll();
    m_bmTree->expandAll();
}

void DeptTrees::ReloadDeptTrees()
{
    const ReloadWindow window(*this);
    loadAll();
    m_bmTree->expandAll();
    m_lbTree->expandAll();
    m_importTree->expandAll();
}

void DeptTrees::freeAll()
{
    m_model->clear();
}
