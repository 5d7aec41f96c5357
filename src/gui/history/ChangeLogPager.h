#pragma once

#include "history/ChangeEntry.h"
#include "records/ChangeLogLines.h"

#include <QObject>

class ChangeLogList;
class Database;

// Fills a ChangeLogList a page at a time: the newest entries the filter finds, then, when the
// list is scrolled to its end, the next older page, which starts after the oldest entry shown.
class ChangeLogPager : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 200;

    ChangeLogPager(Database &database, ChangeLogList &list, QObject *parent = nullptr);

    // Shows the first page of what the filter finds.
    void show(const ChangeLogFilter &filter);
    // Adds the next page; nothing when every entry found is shown.
    void showMore();
    bool hasMore() const { return m_hasMore; }
    const ChangeLogFilter &filter() const { return m_filter; }

signals:
    // After every page shown.
    void pageShown();

private:
    Database &m_database;
    ChangeLogList &m_list;
    ChangeLogFilter m_filter;
    ChangeLogLines m_lines;
    bool m_hasMore = false;
};
