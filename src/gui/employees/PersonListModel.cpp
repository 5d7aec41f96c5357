/*
 * Holds the employee list's rows in packed form and presents them as a Qt table model. read()
 * copies each row's listed texts and its leaving date into one long string, with an end offset per
 * cell and the row's id alongside. sortByName() builds a display order by name without moving the
 * stored rows, and accessors reach a row as read through stored(). The visible columns are
 * listColumns(), plus the leaving date as a last column while setShowsLeavingDate(true). The
 * stored leaving date greys former staff either way. Tick boxes live in column 0.
 */
#include "PersonListModel.h"

#include "data/AppError.h"
#include "data/DbCursor.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"
#include "PersonFieldControls.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QColor>
#include <QDate>

#include <algorithm>
#include <limits>
#include <numeric>
#include <cassert>

namespace {

const QCollator &nameCollator()
{
    // Built once; names are compared by Chinese collation rather than by code point.
    static const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    return collator;
}

// The listed columns before the hidden id column hold texts.
int textColumnCount()
{
    return PersonFieldControls::listIdColumn();
}

// Each row keeps those texts and then its leaving date, which the row needs (former staff are
// greyed) whether or not the list shows the column.
int storedCellCount()
{
    return textColumnCount() + 1;
}

int storedLeavingDate()
{
    return textColumnCount();
}

int nameListColumn()
{
    const QVector<PersonFieldControls::ListColumn> &columns = PersonFieldControls::listColumns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).column == PersonFields::nameColumn())
            return i;
    }
    // Reached only if the list columns lose the name; release builds then sort by column 0.
    assert(false && "the employee list shows the name");
    return 0;
}

bool isDigits(const QString &text, int from, int count)
{
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Dates are stored as yyyy-mm-dd, which is also how the list shows them: such a text, when it is
// a real date, is shown as it stands without being parsed and written again.
bool showsAsStored(const QString &text)
{
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return false;
    if (!isDigits(text, 0, 4) || !isDigits(text, 5, 2) || !isDigits(text, 8, 2))
        return false;
    // Text shaped like a date but naming a day that does not exist, such as 30 February, fails
    // here and is converted as any other value.
    return QDate(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt()).isValid();
}

void appendCell(QString &texts, const QVariant &value, bool isDate)
{
    if (isDate) {
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString();
            if (showsAsStored(text)) {
                texts.append(text);
                return;
            }
        }
        // Any other value, including a null or non-date string, goes through DbValues' conversion
        // and formatting.
        texts.append(DbValues::dateText(DbValues::toDate(value)));
        return;
    }
    texts.append(DbValues::toText(value));
}

} // namespace

PersonListModel::PersonListModel(QObject *parent) : QAbstractTableModel(parent) { }

PersonListModel::Rows PersonListModel::read(DbCursor &cursor)
{
    // The stored cells are the nine text columns followed by the leaving date. The id is kept in
    // rows.ids instead of among the texts.
    QVector<PersonFieldControls::ListColumn> stored = PersonFieldControls::listColumns().first(textColumnCount());
    stored.append(PersonFieldControls::listLeavingDate());
    const int cells = storedCellCount();
    QVector<int> sources;
    for (const PersonFieldControls::ListColumn &column : stored)
        sources.append(cursor.column(column.column));
    const int idSource
        = cursor.column(PersonFieldControls::listColumns().at(PersonFieldControls::listIdColumn()).column);
    const int leavingDate = storedLeavingDate();

    Rows rows;
    while (cursor.next()) {
        for (int c = 0; c < cells; ++c) {
            const QVariant value = cursor.value(sources.at(c));
            // No leaving date is an employee at work, not a date nobody entered.
            if (c != leavingDate || !value.isNull())
                appendCell(rows.texts, value, stored.at(c).isDate);
            // Offsets are 32-bit, so once the texts outgrow quint32 the read stops with an error
            // instead of wrapping.
            if (rows.texts.size() > std::numeric_limits<quint32>::max())
                throw AppError(QStringLiteral("员工列表的文字太多，无法全部显示，请选择较小的范围。"));
            // Each cell records only where it ends; its start is the previous cell's end, as
            // cell() reads it.
            rows.cellEnds.push_back(quint32(rows.texts.size()));
        }
        rows.ids.push_back(DbValues::toInt(cursor.value(idSource)));
    }
    // Trimmed once, since nothing is added to these rows afterwards.
    rows.texts.squeeze();
    rows.cellEnds.shrink_to_fit();
    rows.ids.shrink_to_fit();
    // Every row starts unticked; fill() may restore ticks afterwards.
    rows.checked.assign(rows.ids.size(), false);
    return rows;
}

void PersonListModel::sortByName(Rows &rows)
{
    const int count = int(rows.ids.size());
    const int name = nameListColumn();
    // Collation keys are made once per row and compared many times; they go once sorted.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(count));
    for (int r = 0; r < count; ++r)
        keys.push_back(nameCollator().sortKey(rows.cell(r, name)));
    rows.order.resize(size_t(count));
    std::iota(rows.order.begin(), rows.order.end(), 0);
    // The stable sort keeps people with equal names in the order they were read.
    std::stable_sort(rows.order.begin(), rows.order.end(),
                     [&keys](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
}

int PersonListModel::fill(DbCursor &cursor, const QSet<int> &keepTicked)
{
    Rows rows = read(cursor);
    sortByName(rows);
    // Ticks are restored by person id, so a reload keeps them on the same people wherever those
    // people now sort.
    if (!keepTicked.isEmpty()) {
        for (size_t r = 0; r < rows.ids.size(); ++r)
            rows.checked[r] = keepTicked.contains(rows.ids[r]);
    }
    // The new rows are built before the reset, so the view keeps the old rows until the swap.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    return rowCount();
}

void PersonListModel::clear()
{
    beginResetModel();
    m_rows = Rows();
    endResetModel();
}

void PersonListModel::setShowsLeavingDate(bool shows)
{
    if (shows == m_showsLeavingDate)
        return;
    // This column always sits one past the shared columns, so adding or removing it leaves every
    // other column's index as it was.
    const int column = PersonFieldControls::listLeavingDateColumn();
    if (shows) {
        beginInsertColumns(QModelIndex(), column, column);
        // The flag changes between begin and end, so columnCount() reports the new count only once
        // the view is being told.
        m_showsLeavingDate = true;
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), column, column);
        m_showsLeavingDate = false;
        endRemoveColumns();
    }
}

bool PersonListModel::hasLeft(int row) const
{
    return !m_rows.cell(stored(row), storedLeavingDate()).isEmpty();
}

int PersonListModel::personId(int row) const
{
    return m_rows.ids[size_t(stored(row))];
}

bool PersonListModel::isChecked(int row) const
{
    return m_rows.checked[size_t(stored(row))];
}

void PersonListModel::setAllChecked(bool checked)
{
    if (m_rows.ids.empty())
        return;
    std::fill(m_rows.checked.begin(), m_rows.checked.end(), checked);
    // Only column 0 carries ticks, so only that column is announced.
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

QString PersonListModel::Rows::cell(int readRow, int column) const
{
    // Cells are stored row by row, storedCellCount() per row. With ten cells per row, row 2 column
    // 3 is cell 23, running from cellEnds[22] to cellEnds[23].
    const size_t index = size_t(readRow) * size_t(storedCellCount()) + size_t(column);
    const quint32 begin = index == 0 ? 0 : cellEnds[index - 1];
    return QString(texts.constData() + begin, cellEnds[index] - begin);
}

int PersonListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.order.size());
}

int PersonListModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(PersonFieldControls::listColumns().size()) + (m_showsLeavingDate ? 1 : 0);
}

QVariant PersonListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        // The id is shown from rows.ids, since it is not among the stored texts.
        if (column == PersonFieldControls::listIdColumn())
            return QString::number(personId(index.row()));
        if (column == PersonFieldControls::listLeavingDateColumn())
            return m_rows.cell(stored(index.row()), storedLeavingDate());
        // Every column before the id has the same index among the stored cells.
        return m_rows.cell(stored(index.row()), column);
    }
    if (role == Qt::CheckStateRole && column == 0)
        return isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
    // Former staff are greyed, so that a list of both reads at a glance.
    if (role == Qt::ForegroundRole && hasLeft(index.row()))
        return QColor(Qt::gray);
    return QVariant();
}

bool PersonListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 || index.row() >= rowCount())
        return false;
    // The display row is mapped to its stored row, so the tick stays with the person.
    m_rows.checked[size_t(stored(index.row()))] = Qt::CheckState(value.toInt()) == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags PersonListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

QVariant PersonListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const QVector<PersonFieldControls::ListColumn> &columns = PersonFieldControls::listColumns();
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QVariant();
    // The leaving-date column lies past listColumns(), so its caption comes from
    // listLeavingDate().
    if (section == PersonFieldControls::listLeavingDateColumn())
        return PersonFieldControls::listLeavingDate().caption;
    return columns.at(section).caption;
}
