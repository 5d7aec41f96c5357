/*
 * Presents DepartmentTree's flat node list as a one-column Qt tree model. Each index keeps the
 * node's position in nodes() as its internal id. setDepartments builds the sibling lists and row
 * numbers in a single pass. From then on, index() reads a parent's child list and parent()
 * rebuilds the parent index from parentIndex and m_rows. Roles give the name, a shared folder
 * icon, and the id and pid.
 */
#include "DepartmentTreeModel.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

// Draws the tab first and the body over it. The tab spans 5 to 10 and the body starts at 7.5, so
// only a 2.5 px strip of tab shows above the body. The outline is the body colour darkened to two
// thirds of its brightness.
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
const QIcon &nodeIcon()
{
    // Built once, on the first call, and then shared by every node. Views use the Selected pixmap
    // for selected items and the Normal one for all others.
    static const QIcon icon = [] {
        QIcon built;
        built.addPixmap(folderPicture(QColor(0xf2, 0xc9, 0x4c), QColor(0xe0, 0xb0, 0x30)), QIcon::Normal);
        built.addPixmap(folderPicture(QColor(0x5b, 0x9b, 0xe0), QColor(0x3d, 0x7c, 0xc4)), QIcon::Selected);
        return built;
    }();
    return icon;
}

} // namespace

DepartmentTreeModel::DepartmentTreeModel(QObject *parent) : QAbstractItemModel(parent) { }

void DepartmentTreeModel::setDepartments(DepartmentTree departments)
{
    beginResetModel();
    m_departments = std::move(departments);
    const QVector<DepartmentNode> &nodes = m_departments.nodes();
    m_topLevel.clear();
    // The child lists are sized to the node count before the loop, so a child can come before its
    // parent in nodes(). Each parentIndex must be below nodes.size().
    m_children = QVector<QVector<int>>(nodes.size());
    m_rows.resize(nodes.size());
    for (int position = 0; position < nodes.size(); ++position) {
        const int parent = nodes.at(position).parentIndex;
        QVector<int> &siblings = parent < 0 ? m_topLevel : m_children[parent];
        // A node's row is the number of siblings added before it. For example, parents [-1, 0, 0,
        // 1] give m_topLevel [0], m_children[0] = [1, 2], m_children[1] = [3] and m_rows [0, 0, 1,
        // 0].
        m_rows[position] = int(siblings.size());
        siblings.append(position);
    }
    endResetModel();
}

const DepartmentNode *DepartmentTreeModel::department(const QModelIndex &index) const
{
    // An index from another model carries a position in that model's list, so using it here would
    // read the wrong node.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return &m_departments.nodes().at(int(index.internalId()));
}

QModelIndex DepartmentTreeModel::indexAt(int position) const
{
    return createIndex(m_rows.at(position), 0, quintptr(position));
}

QModelIndex DepartmentTreeModel::indexOf(int id) const
{
    const QVector<DepartmentNode> &nodes = m_departments.nodes();
    // This is a linear scan. With duplicate ids the first node in list order is the one found.
    for (int position = 0; position < nodes.size(); ++position) {
        if (nodes.at(position).id == id)
            return indexAt(position);
    }
    return {};
}

QModelIndex DepartmentTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 exists. A parent index from another model yields no child.
    if (column != 0 || row < 0 || (parent.isValid() && parent.model() != this))
        return {};
    // The parent's internal id is its position, which selects its child list.
    const QVector<int> &siblings = parent.isValid() ? m_children.at(int(parent.internalId())) : m_topLevel;
    if (row >= siblings.size())
        return {};
    return createIndex(row, 0, quintptr(siblings.at(row)));
}

QModelIndex DepartmentTreeModel::parent(const QModelIndex &child) const
{
    const DepartmentNode *node = department(child);
    // Top-level nodes get an invalid parent, as Qt requires for children of the root.
    if (!node || node->parentIndex < 0)
        return {};
    return indexAt(node->parentIndex);
}

int DepartmentTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_topLevel.size());
    // Only column-0 indexes have children, which matches the fact that index() only creates column
    // 0.
    if (parent.model() != this || parent.column() != 0)
        return 0;
    return int(m_children.at(int(parent.internalId())).size());
}

int DepartmentTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant DepartmentTreeModel::data(const QModelIndex &index, int role) const
{
    const DepartmentNode *node = department(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->name;
    case Qt::DecorationRole:
        // Every node gets the same icon, and the view chooses between its two pixmaps.
        return nodeIcon();
    case IdRole:
        return node->id;
    case ParentIdRole:
        return node->pid;
    default:
        return {};
    }
}

Qt::ItemFlags DepartmentTreeModel::flags(const QModelIndex &index) const
{
    if (!department(index))
        return Qt::NoItemFlags;
    // Whether a caption may be edited is the view's state (its edit triggers), not the node's; a
    // confirmed edit goes to the database, never into the model.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
