#pragma once

#include "history/ChangeEntry.h"

#include <QTreeWidget>

class ChangeLogLines;

// A list of change history entries, newest first, one line per changed field (时间, 用户, 操作,
// 对象, 字段, 原值, 新值). The employee's own history and the administrators' log show the same
// lines; each line knows its entry. An entry's first line carries its time and user, the lines
// after it leave them blank, so that the entries stand apart.
class ChangeLogList : public QTreeWidget
{
    Q_OBJECT
public:
    ChangeLogList(const QString &objectName, QWidget *parent = nullptr);

    void clearEntries();
    // Adds the entries after those shown: the next, older page.
    void appendEntries(const QList<ChangeLogEntry> &entries, const ChangeLogLines &lines);

    // The entries shown, and the oldest one's id (where the next page starts); 0 when empty.
    int entryCount() const { return m_entryCount; }
    qint64 oldestEntryId() const { return m_oldestId; }
    // The entry of the highlighted line; 0 when none is highlighted.
    qint64 currentEntryId() const;
    std::optional<ChangeAction> currentAction() const;
    // Highlights the first line of the entry; false when it is not shown.
    bool selectEntry(qint64 entryId);

signals:
    // The list was scrolled to its last line: time to show older entries.
    void scrolledToEnd();

private:
    int m_entryCount = 0;
    qint64 m_oldestId = 0;
};
