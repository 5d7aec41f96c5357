#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

// One department as a tree shows it.
struct DepartmentNode
{
    int id = 0;
    int pid = 0; // the parent department's id; 0 for the root
    QString name;
    int parentIndex = -1; // where the parent stands in DepartmentTree::nodes(); -1 for the root
};

// The departments a user may see, as one tree below the root. The nodes come in the order a tree
// is built: the root, then for each node all of its children (by id) before any of them is
// descended into.
class DepartmentTree
{
public:
    DepartmentTree() = default;
    explicit DepartmentTree(QVector<DepartmentNode> nodes) : m_nodes(std::move(nodes)) { }

    // False when the database holds no root department (no row with pid 0).
    bool hasRoot() const { return !m_nodes.isEmpty(); }
    const QVector<DepartmentNode> &nodes() const { return m_nodes; }

    // The department and every department below it, in tree order; nothing when it is not in
    // the tree. Children always follow their parent, so one pass finds them.
    QList<int> subtreeOf(int id) const
    {
        QList<int> found;
        QSet<int> inside;
        for (const DepartmentNode &node : m_nodes) {
            if (node.id == id || inside.contains(node.pid)) {
                found.append(node.id);
                inside.insert(node.id);
            }
        }
        return found;
    }

private:
    QVector<DepartmentNode> m_nodes;
};
