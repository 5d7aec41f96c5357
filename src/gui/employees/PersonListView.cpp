/*
 * Puts a PersonListModel into a read-only tree view that looks like a flat report: one selected
 * row at a time, whole-row focus, a grid drawn by the delegate, column widths taken from
 * PersonFieldControls and the id column hidden. fill hands the cursor straight to the model.
 * refill first collects the ticked ids and the highlighted id, passes the ticks to the model and
 * then finds the highlighted employee again by id, because its row number may change with the new
 * rows. Every id query walks the model's rows in shown order, so its results come top to bottom.
 */
#include "PersonListView.h"

#include "PersonListModel.h"
#include "data/PersonFields.h"
#include "PersonFieldControls.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// The tooltip of the whole list, telling the user that a double click opens the employee's
// details.
QString hint()
{
    return QStringLiteral("双击记录，可以查看员工的详细信息");
}

// Report views on the desktop draw a line around every cell; a tree view draws none.
class GridLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cell is drawn first so that the lines lie on top of its background; each cell draws
        // only its right and bottom edge, and its neighbours supply the rest of the grid.
        QStyledItemDelegate::paint(painter, option, index);
        // save and restore keep the pen change from reaching whatever the painter draws next.
        painter->save();
        painter->setPen(QColor(0xd4, 0xd0, 0xc8));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

} // namespace

PersonListView::PersonListView(const QString &objectName, QWidget *parent)
    : QTreeView(parent), m_rows(new PersonListModel(this))
{
    setObjectName(objectName);
    setToolTip(hint());
    setModel(m_rows);
    // Rows have no children, so the branch indent and expanding are switched off.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // No cell ever opens a text editor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The order comes from the model's name sort, so neither sorting nor header clicks may reorder
    // the rows.
    setSortingEnabled(false);
    setItemDelegate(new GridLineDelegate(this));

    const QVector<PersonFieldControls::ListColumn> &columns = PersonFieldControls::listColumns();
    // Without stretching, the last section keeps the width it is given here.
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(false);
    // Only the listed columns are sized here; the leaving date column gets its width when
    // setShowsLeavingDate turns it on.
    for (int i = 0; i < columns.size(); ++i)
        header()->resizeSection(i, columns.at(i).width);
    // The id stays in the model, where personId reads it, but is never shown.
    setColumnHidden(PersonFieldControls::listIdColumn(), true);

    // The handler reads the selection rather than the clicked index; with whole-row single
    // selection both name the same row, and with no selection nothing is emitted.
    connect(this, &QAbstractItemView::doubleClicked, this, [this] {
        if (const std::optional<int> id = highlightedId())
            emit rowActivated(*id);
    });
}

int PersonListView::fill(DbCursor &rows)
{
    return m_rows->fill(rows);
}

int PersonListView::refill(DbCursor &rows)
{
    // Ticks and highlight are taken by id before the model is replaced, because fill renumbers the
    // rows they point at.
    const QList<int> ticked = checkedIds();
    const std::optional<int> highlighted = highlightedId();
    const int count = m_rows->fill(rows, QSet<int>(ticked.cbegin(), ticked.cend()));
    // If the employee is not among the new rows, highlight finds nothing and changes nothing.
    if (highlighted)
        highlight(*highlighted);
    return count;
}

void PersonListView::highlight(int personId)
{
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        if (m_rows->personId(row) == personId) {
            const QModelIndex index = m_rows->index(row, 0);
            // ClearAndSelect with Rows replaces the old selection by the whole row, which
            // highlightedId reads back.
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(index);
            return;
        }
    }
}

void PersonListView::setShowsLeavingDate(bool shows)
{
    // An unchanged setting returns early, so a repeated call does not size the column again.
    if (shows == m_rows->showsLeavingDate())
        return;
    m_rows->setShowsLeavingDate(shows);
    // Only a newly shown column needs its listed width.
    if (shows)
        header()->resizeSection(PersonFieldControls::listLeavingDateColumn(),
                                PersonFieldControls::listLeavingDate().width);
}

void PersonListView::clear()
{
    m_rows->clear();
}

QList<int> PersonListView::shownIds() const
{
    QList<int> ids;
    const int count = m_rows->rowCount();
    ids.reserve(count);
    for (int row = 0; row < count; ++row)
        ids.append(m_rows->personId(row));
    return ids;
}

QList<int> PersonListView::checkedIds() const
{
    QList<int> ids;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        if (m_rows->isChecked(row))
            ids.append(m_rows->personId(row));
    }
    return ids;
}

std::optional<int> PersonListView::firstCheckedId() const
{
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        if (m_rows->isChecked(row))
            return m_rows->personId(row);
    }
    return std::nullopt;
}

std::optional<int> PersonListView::highlightedId() const
{
    // With single whole-row selection every selected index belongs to the one row, so the first
    // gives it.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return std::nullopt;
    return m_rows->personId(selected.first().row());
}

void PersonListView::setAllChecked(bool checked)
{
    m_rows->setAllChecked(checked);
}
