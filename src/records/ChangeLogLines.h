#pragma once

#include "history/ChangeEntry.h"
#include "spreadsheets/TableWriter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Database;

// One line of a change history list: an entry's field, or the entry itself when it names none.
struct ChangeLogLine
{
    qint64 entryId = 0;
    ChangeAction action = ChangeAction::PersonChanged;
    QString at;
    QString user;
    QString actionCaption;
    QString object;
    QString field;
    QString oldText;
    QString newText;
};

// How the change history is shown and exported: the same lines in both lists and in the file.
// An employee's department is stored as its id; the lines name it, as long as it still exists.
class ChangeLogLines
{
public:
    // Departments by id, for the lines to name them.
    explicit ChangeLogLines(QHash<int, QString> departmentNames = {});
    // Every department's name, read once for a list or an export.
    static QHash<int, QString> departmentNames(Database &database);

    // 时间, 用户, 操作, 对象, 字段, 原值, 新值
    static const QStringList &captions();
    // What the lists and files call an action ("新增员工", ...).
    static QString actionCaption(ChangeAction action);
    static QList<TableColumn> columns();

    QList<ChangeLogLine> linesOf(const ChangeLogEntry &entry) const;
    static QStringList textsOf(const ChangeLogLine &line);

    // The entries the filter finds, newest first, one line per field, to an .xlsx workbook or a
    // CSV file (by the path's ending). Entries are read a page at a time, so a history of any
    // length is never held whole. Returns the lines written; nothing when stopRequested answered
    // true, and the file at path is then as it was.
    static std::optional<qint64> write(Database &database, const ChangeLogFilter &filter, const QString &path,
                                       const TableWriteProgress &progress = {},
                                       const std::function<bool()> &stopRequested = {});

private:
    QString departmentText(const QString &idText) const;

    QHash<int, QString> m_departmentNames;
};
