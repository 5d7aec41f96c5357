/*
 * Shows change-log entries in a list one page at a time. show stores the filter, reloads
 * department names, clears the list and loads the first page; showMore continues from the oldest
 * entry shown. Both methods set m_hasMore and emit pageShown.
 */
#include "ChangeLogPager.h"

#include "ChangeLogList.h"
#include "gui/ui/HandlerGuard.h"
#include "history/ChangeLogReader.h"

ChangeLogPager::ChangeLogPager(Database &database, ChangeLogList &list, QObject *parent)
    : QObject(parent), m_database(database), m_list(list)
{
    connect(&m_list, &ChangeLogList::scrolledToEnd, this, guarded([this] { showMore(); }));
}

void ChangeLogPager::show(const ChangeLogFilter &filter)
{
    m_filter = filter;
    // Departments renamed since the last page are named as they are now.
    m_lines = ChangeLogLines(ChangeLogLines::departmentNames(m_database));
    const QList<ChangeLogEntry> entries = ChangeLogReader(m_database).entries(m_filter, 0, kPageSize);
    m_list.clearEntries();
    m_list.appendEntries(entries, m_lines);
    // A page shorter than kPageSize means nothing older is left. A full page may still be the last
    // one; then the next showMore gets an empty page and clears the flag.
    m_hasMore = entries.size() == kPageSize;
    emit pageShown();
}

void ChangeLogPager::showMore()
{
    if (!m_hasMore)
        return;
    const QList<ChangeLogEntry> entries
        = ChangeLogReader(m_database).entries(m_filter, m_list.oldestEntryId(), kPageSize);
    m_list.appendEntries(entries, m_lines);
    m_hasMore = entries.size() == kPageSize;
    emit pageShown();
}
