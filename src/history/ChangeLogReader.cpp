/*
 * Reads the change history back for the views: a filtered page of entries, newest first, one entry
 * by id, the users who wrote entries and the departments deleted so far. Each query's rows go
 * through entriesOf(). It finds the column positions once and turns each row into a
 * ChangeLogEntry, decoding the stored action code, the fields' JSON and extra.
 */
#include "ChangeLogReader.h"

#include "ChangeFieldsJson.h"

#include "data/Database.h"
#include "data/DbCursor.h"
#include "data/DbValues.h"

#include <QJsonDocument>
#include <QSet>

namespace {

// Where each column stands in a result of "select *", found once for all its rows.
struct EntryColumns
{
    // Looking the eleven names up once per cursor spares a name search for every value of every
    // row.
    explicit EntryColumns(const DbCursor &cursor)
        : id(cursor.column(QStringLiteral("id"))), at(cursor.column(QStringLiteral("at"))),
          userNum(cursor.column(QStringLiteral("userNum"))), computer(cursor.column(QStringLiteral("computer"))),
          action(cursor.column(QStringLiteral("action"))), objectId(cursor.column(QStringLiteral("objectId"))),
          objectName(cursor.column(QStringLiteral("objectName"))), deptId(cursor.column(QStringLiteral("deptId"))),
          summary(cursor.column(QStringLiteral("summary"))), changes(cursor.column(QStringLiteral("changes"))),
          extra(cursor.column(QStringLiteral("extra")))
    {
    }
    int id, at, userNum, computer, action, objectId, objectName, deptId, summary, changes, extra;
};

ChangeLogEntry entryFrom(const DbCursor &cursor, const EntryColumns &columns)
{
    const auto text = [&](int column) { return DbValues::toText(cursor.value(column)); };
    ChangeLogEntry entry;
    entry.id = cursor.value(columns.id).toLongLong();
    entry.at = text(columns.at);
    entry.userNum = text(columns.userNum);
    entry.computer = text(columns.computer);
    // An entry of an action this program does not know (a newer one wrote it) still shows.
    if (!ChangeActions::fromCode(text(columns.action), entry.action))
        entry.action = ChangeAction::PersonChanged;
    // A null id reads as 0, the same "none" that the writer stored as null.
    entry.objectId = cursor.value(columns.objectId).toLongLong();
    entry.objectName = text(columns.objectName);
    entry.departmentId = DbValues::toInt(cursor.value(columns.deptId));
    entry.summary = text(columns.summary);
    entry.fields = ChangeFieldsJson::read(text(columns.changes));
    // Only a non-empty text is parsed; an empty one leaves extra as an empty object, as it was
    // before writing.
    const QString extra = text(columns.extra);
    if (!extra.isEmpty())
        entry.extra = QJsonDocument::fromJson(extra.toUtf8()).object();
    return entry;
}

QList<ChangeLogEntry> entriesOf(DbCursor cursor, int expected)
{
    QList<ChangeLogEntry> found;
    // `expected` is the page's limit, so a full page fills the list without it growing.
    found.reserve(expected);
    const EntryColumns columns(cursor);
    while (cursor.next())
        found.append(entryFrom(cursor, columns));
    return found;
}

} // namespace

ChangeLogReader::ChangeLogReader(Database &database) : m_database(database) { }

QList<ChangeLogEntry> ChangeLogReader::entries(const ChangeLogFilter &filter, qint64 beforeId, int limit)
{
    QStringList conditions;
    DbParams params;
    // Pages go by id, not by offset. The next page passes the smallest id shown so far, and "id <
    // :beforeId" with "order by id desc" picks up just below it, whatever entries were written
    // meanwhile.
    if (beforeId > 0) {
        conditions << QStringLiteral("id < :beforeId");
        params.append({QStringLiteral("beforeId"), beforeId});
    }
    if (filter.from.isValid()) {
        conditions << QStringLiteral("at >= :from");
        params.append({QStringLiteral("from"), DbValues::dateText(filter.from)});
    }
    if (filter.to.isValid()) {
        // `to` is inclusive but at carries a time, so the bound is the start of the next day. A
        // `to` of the 5th compares at < the 6th, and an entry at 23:59:59 on the 5th still counts.
        conditions << QStringLiteral("at < :to");
        params.append({QStringLiteral("to"), DbValues::dateText(filter.to.addDays(1))});
    }
    if (!filter.userNum.isEmpty()) {
        conditions << QStringLiteral("userNum = :userNum");
        params.append({QStringLiteral("userNum"), filter.userNum});
    }
    if (!filter.departmentIds.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < filter.departmentIds.size(); ++i) {
            marks << QStringLiteral(":dept%1").arg(i);
            params.append({QStringLiteral("dept%1").arg(i), filter.departmentIds.at(i)});
        }
        conditions << QStringLiteral("deptId in (%1)").arg(marks.join(QLatin1Char(',')));
    }
    if (!filter.actions.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < filter.actions.size(); ++i) {
            marks << QStringLiteral(":action%1").arg(i);
            params.append({QStringLiteral("action%1").arg(i), ChangeActions::code(filter.actions.at(i))});
        }
        conditions << QStringLiteral("action in (%1)").arg(marks.join(QLatin1Char(',')));
    }
    // A matching object id alone is not enough, since a department or user can have the same
    // number as the employee. The action must also be one whose objectId is an employee's; i
    // counts only the actions kept.
    if (filter.personId != 0) {
        params.append({QStringLiteral("personId"), filter.personId});
        QStringList marks;
        int i = 0;
        for (ChangeAction action : ChangeActions::all()) {
            if (!ChangeActions::concernsPerson(action))
                continue;
            marks << QStringLiteral(":personAction%1").arg(i);
            params.append({QStringLiteral("personAction%1").arg(i++), ChangeActions::code(action)});
        }
        conditions << QStringLiteral("objectId = :personId and action in (%1)").arg(marks.join(QLatin1Char(',')));
    }
    // The text is wrapped in % to match anywhere, and the changes column is searched as its stored
    // JSON text.
    if (!filter.text.isEmpty()) {
        const QString escape = m_database.engine().likeEscapeClause();
        conditions
            << QStringLiteral("(objectName like :text%1 or summary like :text%1 or changes like :text%1)").arg(escape);
        params.append({QStringLiteral("text"), QLatin1Char('%') + filter.text + QLatin1Char('%')});
    }
    QString sql = QStringLiteral("select * from ChangeLog");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    // At least one row is always asked for; a limit of 0 or less gives 1.
    sql += QStringLiteral(" order by id desc limit %1").arg(qMax(1, limit));
    // The page asks again in the same shape for every further page and every change of a value:
    // kept prepared, it skips planning the statement each time.
    return entriesOf(m_database.query(sql, params, Database::Reuse::Prepared), qMax(1, limit));
}

ChangeLogEntry ChangeLogReader::entry(qint64 id)
{
    const QList<ChangeLogEntry> found = entriesOf(
        m_database.query(QStringLiteral("select * from ChangeLog where id = :id"), {{QStringLiteral("id"), id}}), 1);
    // An id that is not there gives a default entry, whose id is 0.
    return found.isEmpty() ? ChangeLogEntry() : found.first();
}

QStringList ChangeLogReader::writers()
{
    // A handful of writers among a million entries: one seek per writer along ChangeLogUser, where
    // a distinct over the whole index reads every entry.
    const DbRows rows = m_database.queryAll(
        QStringLiteral("with recursive writer(num) as ("
                       "select min(userNum) from ChangeLog "
                       "union all "
                       "select (select min(userNum) from ChangeLog where userNum > writer.num) from writer "
                       "where writer.num is not null) "
                       "select num from writer where num is not null"),
        {}, Database::Reuse::Prepared);
    QStringList numbers;
    for (int row = 0; row < rows.size(); ++row)
        numbers.append(rows.text(row, QStringLiteral("num")));
    return numbers;
}

QList<std::pair<int, QString>> ChangeLogReader::deletedDepartments()
{
    const DbRows rows = m_database.queryAll(
        QStringLiteral("select objectId, objectName from ChangeLog where action = :action order by id desc"),
        {{QStringLiteral("action"), ChangeActions::code(ChangeAction::DepartmentDeleted)}});
    QList<std::pair<int, QString>> departments;
    QSet<int> seen;
    // Rows come newest first, so the first row of each id gives the name the department had when
    // it was last deleted. Later rows of that id and rows with id 0 are skipped.
    for (int row = 0; row < rows.size(); ++row) {
        const int id = rows.integer(row, QStringLiteral("objectId"));
        if (id != 0 && !seen.contains(id)) {
            seen.insert(id);
            departments.append({id, rows.text(row, QStringLiteral("objectName"))});
        }
    }
    return departments;
}
