#include "DeptTrees.h"

#include "accounts/CurrentUser.h"
#include "data/DMUnt.h"
#include "records/DepartmentStore.h"
#include "gui/ui/Messages.h"

#include <QHeaderView>
#include <QPainter>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

QPixmap folderPicture(const QColor &body, const QColor &tab)
{
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(body.darker(150), 1));
    painter.setBrush(tab);
    painter.drawRoundedRect(QRectF(3, 5, 9, 5), 1.5, 1.5);
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(2.5, 7.5, 19, 13), 2, 2);
    return picture;
}

// Picture 0 for a node, picture 1 for the selected node.
QIcon nodeIcon()
{
    static const QIcon icon = [] {
        QIcon built;
        built.addPixmap(folderPicture(QColor(0xf2, 0xc9, 0x4c), QColor(0xe0, 0xb0, 0x30)), QIcon::Normal);
        built.addPixmap(folderPicture(QColor(0x5b, 0x9b, 0xe0), QColor(0x3d, 0x7c, 0xc4)), QIcon::Selected);
        return built;
    }();
    return icon;
}

bool isAncestor(const QTreeWidgetItem *candidate, const QTreeWidgetItem *node)
{
    for (const QTreeWidgetItem *up = node ? node->parent() : nullptr; up; up = up->parent()) {
        if (up == candidate)
            return true;
    }
    return false;
}

} // namespace

DeptTrees::DeptTrees(TDataModuleSMS &data, QTreeWidget *bmTree, QTreeWidget *importTree, QTreeWidget *lbTree,
                     QObject *parent)
    : QObject(parent), m_data(data), m_bmTree(bmTree), m_importTree(importTree), m_lbTree(lbTree)
{
}

DeptTrees::~DeptTrees()
{
    freeAll();
}

void DeptTrees::styleTree(QTreeWidget *tree)
{
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setIndentation(35);
    tree->setIconSize(QSize(24, 24));
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
}

void DeptTrees::makeSingleExpand(QTreeWidget *tree)
{
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                     [](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
                         if (previous && previous != current && !isAncestor(previous, current))
                             previous->setExpanded(false);
                         if (current)
                             current->setExpanded(true);
                     });
}

QTreeWidgetItem *DeptTrees::selectedNode(const QTreeWidget *tree)
{
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

TTreeData *DeptTrees::selectedRecord(const QTreeWidget *tree)
{
    return TreeNode::record(selectedNode(tree));
}

void DeptTrees::LoadDeptTree(QTreeWidget *tree, const DepartmentTree &departments, TreeDataList &list)
{
    if (!departments.hasRoot()) {
        Messages::error(QStringLiteral("该父结点不存在!"));
        return;
    }
    // The nodes are built away from the tree, where setting a caption, picture or record tells
    // no view anything, and the finished tree is handed over in one piece.
    QVector<QTreeWidgetItem *> nodes;
    nodes.reserve(departments.nodes().size());
    for (const DepartmentNode &department : departments.nodes()) {
        auto record = std::make_unique<TTreeData>();
        record->PID = department.pid;
        record->ID = department.id;
        record->Name = department.name;
        auto *node = new QTreeWidgetItem(QStringList{record->Name});
        if (department.parentIndex >= 0)
            nodes.at(department.parentIndex)->addChild(node);
        node->setIcon(0, nodeIcon());
        // Whether a caption may be edited is the tree's state (its edit triggers), not the node's.
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        TreeNode::attach(node, record.get());
        list.push_back(std::move(record));
        nodes.append(node);
    }
    // The root, first of the nodes, carries all the others.
    tree->addTopLevelItem(nodes.first());
}

void DeptTrees::FreeTreeData(TreeDataList &list)
{
    for (auto &record : list)
        record.reset();
    list.clear();
}

void DeptTrees::clearNodes(QTreeWidget *tree)
{
    if (!tree)
        return;
    const QSignalBlocker blocker(tree);
    tree->clear();
}

namespace {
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

void DeptTrees::loadAllTrees()
{
    const DepartmentTree departments = DepartmentStore(m_data.AC_SMS).loadVisibleTree(CurrentUserNum);
    LoadDeptTree(m_bmTree, departments, BMTreeData);
    LoadDeptTree(m_importTree, departments, ImportTreeData);
    LoadDeptTree(m_lbTree, departments, LBTreeData);
    // The three trees have told the user already when there is no root.
    for (PickerTree &picker : m_pickerTrees) {
        if (picker.tree && departments.hasRoot()) {
            LoadDeptTree(picker.tree, departments, picker.records);
            picker.tree->expandAll();
        }
    }
}

void DeptTrees::addPickerTree(QTreeWidget *tree)
{
    m_pickerTrees.push_back({tree, {}});
}

void DeptTrees::clearAll()
{
    clearNodes(m_bmTree);
    clearNodes(m_lbTree);
    clearNodes(m_importTree);
    FreeTreeData(BMTreeData);
    FreeTreeData(ImportTreeData);
    FreeTreeData(LBTreeData);
    for (PickerTree &picker : m_pickerTrees) {
        clearNodes(picker.tree);
        FreeTreeData(picker.records);
    }
}

void DeptTrees::initialLoad()
{
    const ReloadWindow window(*this);
    clearAll();
    loadAllTrees();
    m_bmTree->expandAll();
}

void DeptTrees::ReloadDeptTrees()
{
    const ReloadWindow window(*this);
    clearAll();
    loadAllTrees();
    m_bmTree->expandAll();
    m_lbTree->expandAll();
    m_importTree->expandAll();
    m_bmTree->setCurrentItem(nullptr);
    m_bmTree->clearSelection();
}

void DeptTrees::freeAll()
{
    clearAll();
}
