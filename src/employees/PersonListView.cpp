/*
 * Shows people as a flat, read-only list on a tree widget, one row per record, each row tickable
 * in its first column, with a hidden id column and cell lines drawn by a delegate. fill reads a
 * cursor into rows, orders them by the Chinese collation key of the name, and replaces the view's
 * content in one step. The query methods read ids back from the hidden column: every shown row,
 * the ticked ones, the first ticked one, or the highlighted row. Double-clicking a row emits
 * rowActivated with the id of the selected row.
 */
#include "PersonListView.h"

#include "data/AppError.h"
#include "data/DbCursor.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QString hint()
{
    return QStringLiteral("双击记录，可以查看员工的详细信息");
}

const QCollator &nameCollator()
{
    // A function-local static, built once on first use; every row's key comes from this one
    // collator, so the keys can be compared with each other.
    static const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    return collator;
}

// A row that carries the collation key of its name, so that sorting many rows compares
// precomputed keys instead of collating the texts again and again.
class PersonRow : public QTreeWidgetItem
{
public:
    explicit PersonRow(const QStringList &texts)
        : QTreeWidgetItem(texts), m_nameKey(nameCollator().sortKey(texts.value(0)))
    {
    }

    // Keeps the stored key in step when the name text changes after the row was built; other
    // columns and roles do not touch it.
    void setData(int column, int role, const QVariant &value) override
    {
        QTreeWidgetItem::setData(column, role, value);
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            m_nameKey = nameCollator().sortKey(text(0));
    }

    // Outside a tree widget, rows compare by name. The other item is cast to PersonRow, so this
    // list may only hold rows built as PersonRow, as fill builds them.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == 0)
            return nameKey().compare(static_cast<const PersonRow &>(other).nameKey()) < 0;
        // Columns other than the name fall back to Qt's default comparison of the texts.
        return QTreeWidgetItem::operator<(other);
    }

    const QCollatorSortKey &nameKey() const { return m_nameKey; }

private:
    QCollatorSortKey m_nameKey;
};

// Report views on the desktop draw a line around every cell; a tree widget draws none.
class GridLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only the right and bottom edges are drawn, so cells that touch share a single line; save and
    // restore keep the pen from reaching later painting.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(0xd4, 0xd0, 0xc8));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

} // namespace

PersonListView::PersonListView(const QString &objectName, QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(objectName);
    setToolTip(hint());
    // No root decoration and no expanding: every row is top level.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting stays off and the header cannot be clicked; fill orders the rows itself.
    setSortingEnabled(false);
    setItemDelegate(new GridLineDelegate(this));

    const QVector<PersonFields::ListColumn> &columns = PersonFields::listColumns();
    QStringList captions;
    for (const PersonFields::ListColumn &column : columns)
        captions.append(column.caption);
    setColumnCount(int(columns.size()));
    setHeaderLabels(captions);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(false);
    for (int i = 0; i < columns.size(); ++i)
        header()->resizeSection(i, columns.at(i).width);
    // The id column is hidden from the user, but its text is what personId reads.
    setColumnHidden(PersonFields::listIdColumn(), true);

    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] {
        // Nothing is emitted when no row is selected.
        if (const std::optional<int> id = highlightedId())
            emit rowActivated(*id);
    });
}

int PersonListView::fill(DbCursor &rows)
{
    const QVector<PersonFields::ListColumn> &columns = PersonFields::listColumns();
    // Each list column's index in the cursor is looked up once, before the loop.
    QVector<int> sourceColumns;
    for (const PersonFields::ListColumn &column : columns)
        sourceColumns.append(rows.column(column.column));

    // Rows are built and ordered away from the view, then handed over in one piece: the view
    // lays out once instead of once per row.
    std::vector<std::unique_ptr<PersonRow>> built;
    QStringList texts;
    while (rows.next()) {
        texts.clear();
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant value = rows.value(sourceColumns.at(c));
            // Date columns go through DbValues' date parsing and formatting; all other columns are
            // shown as their text.
            texts.append(columns.at(c).isDate ? DbValues::dateText(DbValues::toDate(value)) : DbValues::toText(value));
        }
        auto row = std::make_unique<PersonRow>(texts);
        // The flags leave out ItemIsEditable: rows can be selected and ticked but not edited.
        row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        row->setCheckState(0, Qt::Unchecked);
        built.push_back(std::move(row));
    }
    // stable_sort keeps equal names in cursor order: two rows with the same name and ids 7 then 3
    // in the cursor stay 7, 3.
    std::stable_sort(built.begin(), built.end(), [](const auto &a, const auto &b) {
        return a->nameKey().compare(b->nameKey()) < 0;
    });
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(built.size()));
    for (auto &row : built)
        items.append(row.release());

    // Painting is off while the old rows are removed and the new ones added, so the view redraws
    // once.
    setUpdatesEnabled(false);
    clear();
    addTopLevelItems(items);
    setUpdatesEnabled(true);
    // An empty cursor gives 0 and leaves the list empty, because the old rows are cleared either
    // way.
    return int(items.size());
}

int PersonListView::personId(const QTreeWidgetItem *row)
{
    // toInt gives 0 when the id text is not a number.
    return row->text(PersonFields::listIdColumn()).toInt();
}

QList<int> PersonListView::shownIds() const
{
    QList<int> ids;
    ids.reserve(topLevelItemCount());
    for (int i = 0; i < topLevelItemCount(); ++i)
        ids.append(personId(topLevelItem(i)));
    return ids;
}

QList<int> PersonListView::checkedIds() const
{
    QList<int> ids;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = topLevelItem(i);
        if (row->checkState(0) == Qt::Checked)
            ids.append(personId(row));
    }
    return ids;
}

// The first ticked row in shown order, or nullopt when none is ticked.
std::optional<int> PersonListView::firstCheckedId() const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = topLevelItem(i);
        if (row->checkState(0) == Qt::Checked)
            return personId(row);
    }
    return std::nullopt;
}

std::optional<int> PersonListView::highlightedId() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    // Single selection means at most one row is selected; the first is taken.
    return personId(selected.first());
}

void PersonListView::setAllChecked(bool checked)
{
    const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setCheckState(0, state);
}
