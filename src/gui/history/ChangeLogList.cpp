/*
 * Fills a flat QTreeWidget with change log lines page by page. appendEntries turns each entry into
 * its lines through ChangeLogLines, blanks time and user on all lines but the first, and stamps
 * every line with the entry's id and action in data roles of column 0. m_entryCount and m_oldestId
 * follow the appended entries so that a pager can ask where the next older page starts, and
 * clearEntries resets both along with the items. Reaching the bottom of the scroll range emits
 * scrolledToEnd.
 */
#include "ChangeLogList.h"

#include "records/ChangeLogLines.h"

#include <QHeaderView>
#include <QScrollBar>

namespace {

// Both roles sit on column 0 of every line, so any line of an entry yields that entry.
constexpr int kEntryIdRole = Qt::UserRole;
constexpr int kActionRole = Qt::UserRole + 1;

// 时间 holds a whole date and time, 原值 and 新值 may be long: the rest gets what it needs.
const int kColumnWidths[] = {130, 70, 80, 90, 80, 150, 150};

} // namespace

ChangeLogList::ChangeLogList(const QString &objectName, QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(objectName);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHeaderLabels(ChangeLogLines::captions());
    // The widths are applied by position, one per entry of kColumnWidths.
    for (int column = 0; column < int(std::size(kColumnWidths)); ++column)
        header()->resizeSection(column, kColumnWidths[column]);
    header()->setStretchLastSection(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // value > 0 keeps a list without scroll range, where maximum is also 0, from asking for
        // more when its value returns to 0.
        if (value > 0 && value == verticalScrollBar()->maximum())
            emit scrolledToEnd();
    });
}

void ChangeLogList::clearEntries()
{
    clear();
    m_entryCount = 0;
    m_oldestId = 0;
}

void ChangeLogList::appendEntries(const QList<ChangeLogEntry> &entries, const ChangeLogLines &lines)
{
    QList<QTreeWidgetItem *> items;
    for (const ChangeLogEntry &entry : entries) {
        const QList<ChangeLogLine> entryLines = lines.linesOf(entry);
        for (int i = 0; i < entryLines.size(); ++i) {
            QStringList texts = ChangeLogLines::textsOf(entryLines.at(i));
            if (i > 0) {
                // Columns 0 and 1 are time and user.
                texts[0].clear();
                texts[1].clear();
            }
            auto *item = new QTreeWidgetItem(texts);
            item->setData(0, kEntryIdRole, entry.id);
            item->setData(0, kActionRole, int(entry.action));
            // Long values (an address, a résumé) are read whole in the tip.
            item->setToolTip(5, texts.at(5));
            item->setToolTip(6, texts.at(6));
            items.append(item);
        }
        // Entries arrive newest first, so the last one assigned is the oldest; an empty page
        // leaves the value unchanged.
        m_oldestId = entry.id;
    }
    // Counts entries, not lines: an entry with three changed fields adds three lines but one to
    // the count.
    m_entryCount += int(entries.size());
    // All lines of the page are added in one call after the loop.
    addTopLevelItems(items);
}

qint64 ChangeLogList::currentEntryId() const
{
    const QTreeWidgetItem *item = currentItem();
    return item ? item->data(0, kEntryIdRole).toLongLong() : 0;
}

std::optional<ChangeAction> ChangeLogList::currentAction() const
{
    const QTreeWidgetItem *item = currentItem();
    if (!item)
        return std::nullopt;
    return ChangeAction(item->data(0, kActionRole).toInt());
}

bool ChangeLogList::selectEntry(qint64 entryId)
{
    // Lines are searched top down, so the entry's first line, the one with its time and user, is
    // highlighted.
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = topLevelItem(row);
        if (item->data(0, kEntryIdRole).toLongLong() == entryId) {
            setCurrentItem(item);
            scrollToItem(item);
            return true;
        }
    }
    return false;
}
