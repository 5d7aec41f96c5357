/*
 * Writes and reads the change history. A table of actions maps each ChangeAction to its stored
 * code and caption; code, caption, fromCode and all read from it. record and recordWith store
 * entries as multi-row inserts built by insertOf, each entry binding its ten columns under names
 * numbered by the entry, and recordWith can fold the change's own writes into the same statement
 * as common table expressions. Reading builds a filtered, newest-first page query and turns each
 * row into a ChangeLogEntry, parsing the field changes with a hand-written reader of the compact
 * JSON that record writes and falling back to QJsonDocument for any other layout.
 */
#include "ChangeLog.h"

#include "AppError.h"
#include "Database.h"
#include "DbCursor.h"
#include "DbValues.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>

#include <cassert>
#include <optional>

namespace ChangeActions {

namespace {

// One row of the action table: the enum value, its stored code in Latin-1, and the caption the
// lists show.
struct ActionName
{
    ChangeAction action;
    const char *code;
    QString caption;
};

// Built on first call and kept; its order is the order all() returns.
const QList<ActionName> &names()
{
    static const QList<ActionName> table{
        {ChangeAction::PersonAdded, "person.add", QStringLiteral("新增员工")},
        {ChangeAction::PersonChanged, "person.change", QStringLiteral("修改员工")},
        {ChangeAction::PersonDeleted, "person.delete", QStringLiteral("删除员工")},
        {ChangeAction::PersonLeft, "person.leave", QStringLiteral("办理离职")},
        {ChangeAction::PersonRehired, "person.rehire", QStringLiteral("复职")},
        {ChangeAction::PersonsImported, "person.import", QStringLiteral("导入员工")},
        {ChangeAction::ImportUndone, "person.importUndo", QStringLiteral("撤销导入")},
        {ChangeAction::PersonRestored, "person.restore", QStringLiteral("恢复员工")},
        {ChangeAction::DepartmentAdded, "department.add", QStringLiteral("新增部门")},
        {ChangeAction::DepartmentRenamed, "department.rename", QStringLiteral("部门改名")},
        {ChangeAction::DepartmentDeleted, "department.delete", QStringLiteral("删除部门")},
        {ChangeAction::UserAdded, "user.add", QStringLiteral("新增用户")},
        {ChangeAction::UserDeleted, "user.delete", QStringLiteral("删除用户")},
        {ChangeAction::UserKindChanged, "user.kind", QStringLiteral("更改用户类型")},
        {ChangeAction::UserRightsChanged, "user.rights", QStringLiteral("更改部门权限")},
        {ChangeAction::PasswordChanged, "user.password", QStringLiteral("修改密码")},
        {ChangeAction::PasswordReset, "user.passwordReset", QStringLiteral("重置密码")},
        {ChangeAction::LoginThrottled, "login.throttled", QStringLiteral("登录受限")},
        {ChangeAction::BackupWritten, "database.backup", QStringLiteral("备份数据库")},
        {ChangeAction::DatabaseRestored, "database.restore", QStringLiteral("恢复数据库")},
    };
    return table;
}

// A linear walk over the table; in a release build an action missing from it falls back to the
// first entry's name.
const ActionName &nameOf(ChangeAction action)
{
    for (const ActionName &name : names()) {
        if (name.action == action)
            return name;
    }
    assert(false && "every action has a name");
    return names().first();
}

} // namespace

QString code(ChangeAction action)
{
    return QString::fromLatin1(nameOf(action).code);
}

// On false, `action` is left as the caller had it.
bool fromCode(const QString &code, ChangeAction &action)
{
    // Every entry read names its action: one look-up, not a walk through the table.
    static const QHash<QString, ChangeAction> byCode = [] {
        QHash<QString, ChangeAction> made;
        for (const ActionName &name : names())
            made.insert(QString::fromLatin1(name.code), name.action);
        return made;
    }();
    const auto found = byCode.constFind(code);
    if (found == byCode.cend())
        return false;
    action = *found;
    return true;
}

QString caption(ChangeAction action)
{
    return nameOf(action).caption;
}

const QList<ChangeAction> &all()
{
    static const QList<ChangeAction> actions = [] {
        QList<ChangeAction> made;
        for (const ActionName &name : names())
            made.append(name.action);
        return made;
    }();
    return actions;
}

// PersonsImported and ImportUndone are not among these, so a person's own history in entries()
// does not list them.
bool concernsPerson(ChangeAction action)
{
    switch (action) {
    case ChangeAction::PersonAdded:
    case ChangeAction::PersonChanged:
    case ChangeAction::PersonDeleted:
    case ChangeAction::PersonLeft:
    case ChangeAction::PersonRehired:
    case ChangeAction::PersonRestored:
        return true;
    default:
        return false;
    }
}

} // namespace ChangeActions

namespace {

// The column order of every insert and of each entry's values in insertOf; their count divides the
// engine's bound-value limit into entries per statement.
const QStringList kWrittenColumns{QStringLiteral("at"),     QStringLiteral("userNum"),  QStringLiteral("computer"),
                                  QStringLiteral("action"), QStringLiteral("objectId"), QStringLiteral("objectName"),
                                  QStringLiteral("deptId"), QStringLiteral("summary"),  QStringLiteral("changes"),
                                  QStringLiteral("extra")};

// Each change becomes a three-element array, as in [["name","old","new"]]; an empty list gives an
// empty text, which textOrNull stores as null.
QString fieldsText(const QList<FieldChange> &fields)
{
    if (fields.isEmpty())
        return {};
    QJsonArray array;
    for (const FieldChange &change : fields)
        array.append(QJsonArray{change.field, change.oldText, change.newText});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Reads one JSON string at `at` (just past its opening quote) as the compact form writes it;
// false on anything else.
bool readJsonString(const QChar *&at, const QChar *end, QString &out)
{
    out.clear();
    // The run of plain characters since the last escape, copied into `out` in one piece when an
    // escape or the closing quote ends it.
    const QChar *runStart = at;
    while (at < end) {
        const char16_t c = at->unicode();
        if (c == u'"') {
            // Mostly a text without escapes: made in one piece.
            if (out.isEmpty())
                out = QString(runStart, at - runStart);
            else
                out.append(runStart, at - runStart);
            ++at;
            return true;
        }
        if (c != u'\\') {
            ++at;
            continue;
        }
        // The plain run before the backslash is kept before the escape's own character is added.
        out.append(runStart, at - runStart);
        if (++at >= end)
            return false;
        switch (at->unicode()) {
        case u'"':
            out.append(u'"');
            break;
        case u'\\':
            out.append(u'\\');
            break;
        case u'/':
            out.append(u'/');
            break;
        case u'b':
            out.append(u'\b');
            break;
        case u'f':
            out.append(u'\f');
            break;
        case u'n':
            out.append(u'\n');
            break;
        case u'r':
            out.append(u'\r');
            break;
        case u't':
            out.append(u'\t');
            break;
        // Four hex digits must follow the u. A character outside the basic plane comes as two such
        // escapes, each appended as one UTF-16 unit, so the pair is rebuilt.
        case u'u': {
            if (end - at < 5)
                return false;
            bool ok = false;
            const ushort code = QStringView(at + 1, 4).toUShort(&ok, 16);
            if (!ok)
                return false;
            out.append(QChar(code));
            // Leaves `at` on the last hex digit; the step past it below starts the next run.
            at += 4;
            break;
        }
        default:
            return false;
        }
        runStart = ++at;
    }
    // The text ended before a closing quote.
    return false;
}

// A field's name, shared with the entries read before it: a page names the same few fields over
// and over, and each copy would cost an allocation. A name without escapes is looked up before
// any text is made for it.
bool readFieldName(const QChar *&at, const QChar *end, QString &out)
{
    // Per thread, so no locking is needed, and capped at 64 names; names beyond that are read as
    // new texts each time.
    thread_local QStringList known;
    const QChar *close = at;
    // Finds the closing quote only if no backslash comes first, that is, if the name has no
    // escapes.
    while (close < end && close->unicode() != u'"' && close->unicode() != u'\\')
        ++close;
    if (close < end && close->unicode() == u'"') {
        const QStringView name(at, close - at);
        for (const QString &seen : std::as_const(known)) {
            if (seen == name) {
                out = seen;
                at = close + 1;
                return true;
            }
        }
    }
    // An escaped or unseen name: `at` has not moved, since only `close` scanned ahead.
    if (!readJsonString(at, end, out))
        return false;
    if (known.size() < 64 && !known.contains(out))
        known.append(out);
    return true;
}

// The fields as record() writes them, [["field","old","new"],...], read without building a JSON
// document: a page of a million-entry history is read in the time of its query. Nothing when the
// text has another shape.
std::optional<QList<FieldChange>> fastFieldsFrom(const QString &text)
{
    QList<FieldChange> fields;
    const QChar *at = text.constData();
    const QChar *end = at + text.size();
    // Consumes one character only when it is the one expected.
    const auto expect = [&](char16_t c) {
        if (at < end && at->unicode() == c) {
            ++at;
            return true;
        }
        return false;
    };
    if (!expect(u'['))
        return std::nullopt;
    // Each field opens a bracket of its own: enough room without growing.
    fields.reserve(text.count(u'[') - 1);
    // An empty list "[]" is accepted only with nothing after it.
    if (expect(u']'))
        return at == end ? std::optional(fields) : std::nullopt;
    do {
        FieldChange change;
        // Each field must be exactly ["name","old","new"] with no spaces; any other shape gives
        // up, and the general reader takes over.
        if (!expect(u'[') || !expect(u'"') || !readFieldName(at, end, change.field) || !expect(u',') || !expect(u'"')
            || !readJsonString(at, end, change.oldText) || !expect(u',') || !expect(u'"')
            || !readJsonString(at, end, change.newText) || !expect(u']'))
            return std::nullopt;
        fields.append(std::move(change));
    } while (expect(u','));
    // Text left after the outer bracket means another shape.
    if (!expect(u']') || at != end)
        return std::nullopt;
    return fields;
}

QList<FieldChange> fieldsFrom(const QString &text)
{
    // A null or empty changes column: no fields.
    if (text.isEmpty())
        return {};
    if (std::optional<QList<FieldChange>> fast = fastFieldsFrom(text))
        return *fast;
    // Another writer's spacing or layout: the general reader.
    QList<FieldChange> fields;
    // Text that is not a JSON array gives an empty array and so no fields; a missing element of a
    // triple reads as an empty text.
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue &value : array) {
        const QJsonArray triple = value.toArray();
        fields.append({triple.at(0).toString(), triple.at(1).toString(), triple.at(2).toString()});
    }
    return fields;
}

QString extraText(const QJsonObject &extra)
{
    if (extra.isEmpty())
        return {};
    return QString::fromUtf8(QJsonDocument(extra).toJson(QJsonDocument::Compact));
}

// Id 0 is stored as a typed null, so the column holds NULL rather than 0.
QVariant idOrNull(qint64 id)
{
    return id == 0 ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(id);
}

QVariant textOrNull(const QString &text)
{
    // An empty text is stored as a typed null string.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// Where each column stands in a result of "select *", found once for all its rows.
struct EntryColumns
{
    // Looks each column up by name once per result, so reading a row only indexes.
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
    entry.objectId = cursor.value(columns.objectId).toLongLong();
    entry.objectName = text(columns.objectName);
    entry.departmentId = DbValues::toInt(cursor.value(columns.deptId));
    entry.summary = text(columns.summary);
    entry.fields = fieldsFrom(text(columns.changes));
    const QString extra = text(columns.extra);
    // An entry without extra keeps an empty object; text that is no JSON object also gives an
    // empty one.
    if (!extra.isEmpty())
        entry.extra = QJsonDocument::fromJson(extra.toUtf8()).object();
    return entry;
}

// `expected` only reserves room; the rows read decide how many entries come back.
QList<ChangeLogEntry> entriesOf(DbCursor cursor, int expected)
{
    QList<ChangeLogEntry> found;
    found.reserve(expected);
    const EntryColumns columns(cursor);
    while (cursor.next())
        found.append(entryFrom(cursor, columns));
    return found;
}

// Matches the names insertOf binds: marksFor(2) gives (:at2,:userNum2,...,:extra2) in the order of
// kWrittenColumns.
QString marksFor(int entry)
{
    QStringList marks;
    for (const QString &column : kWrittenColumns)
        marks.append(QStringLiteral(":%1%2").arg(column).arg(entry));
    return QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

ChangeLog::ChangeLog(Database &database) : m_database(database) { }

QString ChangeLog::computerName()
{
    // Read once per process and kept for every later entry.
    static const QString name = QSysInfo::machineHostName();
    return name;
}

void ChangeLog::record(const ChangeEntry &entry)
{
    record(QList<ChangeEntry>{entry});
}

void ChangeLog::record(const QList<ChangeEntry> &entries)
{
    // An entry written outside the change's own transaction could land without the change.
    assert(m_database.inTransaction());
    // Many entries go in one statement, each bound value counted as the engine counts ids.
    const qsizetype perStatement = qMax<qsizetype>(1, m_database.engine().idsPerStatement() / kWrittenColumns.size());
    for (qsizetype first = 0; first < entries.size(); first += perStatement) {
        const qsizetype count = qMin<qsizetype>(perStatement, entries.size() - first);
        const auto [sql, params] = insertOf(entries.mid(first, count));
        // A one-entry insert has the same text every time, so it is kept prepared; a larger
        // batch's text varies with its count.
        m_database.execute(sql, params, count == 1 ? Database::Reuse::Prepared : Database::Reuse::No);
    }
}

void ChangeLog::recordWith(const ChangeEntry &entry, const QString &writeSql, const DbParams &writeParams)
{
    recordWith(QList<ChangeEntry>{entry}, QList<ChangeWrite>{{writeSql, writeParams, true}});
}

void ChangeLog::recordWith(const QList<ChangeEntry> &entries, const QList<ChangeWrite> &writes)
{
    assert(m_database.inTransaction());
    const qsizetype perStatement = qMax<qsizetype>(1, m_database.engine().idsPerStatement() / kWrittenColumns.size());
    // Chaining is skipped where the engine cannot chain, where there is nothing to chain with, or
    // where the entries would need more than one statement; the writes then run first and the
    // entries after, in the same transaction.
    if (!m_database.engine().chainsWrites() || writes.isEmpty() || entries.isEmpty() || entries.size() > perStatement) {
        for (const ChangeWrite &write : writes)
            m_database.execute(write.sql, write.params, write.keep ? Database::Reuse::Prepared : Database::Reuse::No);
        record(entries);
        return;
    }
    // Every write runs to its end even though the insert reads nothing of them. A value the
    // writes share (the user's number) is bound once; one name for two values would quietly
    // give the second write the first one's.
    const auto [insertSql, insertParams] = insertOf(entries);
    QStringList written;
    DbParams params;
    QHash<QString, QVariant> bound;
    // The first value under a name is bound; the same name with an equal value is skipped, and
    // with a different value the statement is refused.
    const auto bind = [&](const DbParams &values) {
        for (const DbParam &value : values) {
            const auto earlier = bound.constFind(value.name);
            if (earlier == bound.constEnd()) {
                bound.insert(value.name, value.value);
                params.append(value);
            } else if (earlier.value() != value.value) {
                throw DbError(QStringLiteral("程序内部错误：语句中的值 :%1 给出了两个不同的值。").arg(value.name));
            }
        }
    };
    for (qsizetype i = 0; i < writes.size(); ++i) {
        // Each write becomes a named expression, so the statement reads "with written0 as (update
        // ...), written1 as (...) insert into ChangeLog(...) values ...".
        written.append(QStringLiteral("written%1 as (%2)").arg(i).arg(writes.at(i).sql));
        bind(writes.at(i).params);
    }
    bind(insertParams);
    // Only one kept write with one entry yields the same text each call, so only that shape is
    // kept prepared.
    const bool sameShapeAgain = writes.size() == 1 && writes.first().keep && entries.size() == 1;
    m_database.execute(QStringLiteral("with %1 %2").arg(written.join(QStringLiteral(", ")), insertSql), params,
                       sameShapeAgain ? Database::Reuse::Prepared : Database::Reuse::No);
}

std::pair<QString, DbParams> ChangeLog::insertOf(const QList<ChangeEntry> &entries) const
{
    // One time, user and computer for every entry of the call, the time in local time to the
    // second.
    const QString at = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString user = m_database.sessionUser();
    const QString computer = computerName();
    QStringList rows;
    DbParams params;
    params.reserve(entries.size() * kWrittenColumns.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ChangeEntry &entry = entries.at(i);
        // The number in each bound name: entry 0 binds :at0, entry 1 :at1.
        const int n = int(i);
        rows.append(marksFor(n));
        const QVariantList values{at,
                                  textOrNull(user),
                                  textOrNull(computer),
                                  ChangeActions::code(entry.action),
                                  idOrNull(entry.objectId),
                                  textOrNull(entry.objectName),
                                  idOrNull(entry.departmentId),
                                  textOrNull(entry.summary),
                                  textOrNull(fieldsText(entry.fields)),
                                  textOrNull(extraText(entry.extra))};
        // The values follow kWrittenColumns one by one, so value c is bound under column c's name.
        for (int c = 0; c < kWrittenColumns.size(); ++c)
            params.append({kWrittenColumns.at(c) + QString::number(n), values.at(c)});
    }
    return {QStringLiteral("insert into ChangeLog(%1) values %2")
                .arg(kWrittenColumns.join(QLatin1Char(',')), rows.join(QLatin1Char(','))),
            params};
}

// The conditions are joined with and; paging is by id, so a later page passes the smallest id it
// got as beforeId.
QList<ChangeLogEntry> ChangeLog::entries(const ChangeLogFilter &filter, qint64 beforeId, int limit)
{
    QStringList conditions;
    DbParams params;
    if (beforeId > 0) {
        conditions << QStringLiteral("id < :beforeId");
        params.append({QStringLiteral("beforeId"), beforeId});
    }
    if (filter.from.isValid()) {
        conditions << QStringLiteral("at >= :from");
        params.append({QStringLiteral("from"), DbValues::dateText(filter.from)});
    }
    if (filter.to.isValid()) {
        conditions << QStringLiteral("at < :to");
        // `to` is inclusive: entries are kept while `at`, compared as text, is before the
        // following day, so every entry of the last day counts.
        params.append({QStringLiteral("to"), DbValues::dateText(filter.to.addDays(1))});
    }
    if (!filter.userNum.isEmpty()) {
        conditions << QStringLiteral("userNum = :userNum");
        params.append({QStringLiteral("userNum"), filter.userNum});
    }
    // One mark per department, :dept0, :dept1, ..., each bound to its id.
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
    // objectId alone could match a department or user with the same number, so the action must
    // also be one that names an employee.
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
    if (!filter.text.isEmpty()) {
        const QString escape = m_database.engine().likeEscapeClause();
        conditions
            << QStringLiteral("(objectName like :text%1 or summary like :text%1 or changes like :text%1)").arg(escape);
        // The one :text value serves all three columns, matched anywhere inside them.
        params.append({QStringLiteral("text"), QLatin1Char('%') + filter.text + QLatin1Char('%')});
    }
    QString sql = QStringLiteral("select * from ChangeLog");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    // The limit is at least 1 and is written into the statement's text.
    sql += QStringLiteral(" order by id desc limit %1").arg(qMax(1, limit));
    // The page asks again in the same shape for every further page and every change of a value:
    // kept prepared, it skips planning the statement each time.
    return entriesOf(m_database.query(sql, params, Database::Reuse::Prepared), qMax(1, limit));
}

ChangeLogEntry ChangeLog::entry(qint64 id)
{
    const QList<ChangeLogEntry> found = entriesOf(
        m_database.query(QStringLiteral("select * from ChangeLog where id = :id"), {{QStringLiteral("id"), id}}), 1);
    // No such row gives a default entry, whose id is 0.
    return found.isEmpty() ? ChangeLogEntry() : found.first();
}

QStringList ChangeLog::writers()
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

QList<std::pair<int, QString>> ChangeLog::deletedDepartments()
{
    // Newest first, so the first row seen for an id carries the name the department had when it
    // was deleted last.
    const DbRows rows = m_database.queryAll(
        QStringLiteral("select objectId, objectName from ChangeLog where action = :action order by id desc"),
        {{QStringLiteral("action"), ChangeActions::code(ChangeAction::DepartmentDeleted)}});
    QList<std::pair<int, QString>> departments;
    QSet<int> seen;
    for (int row = 0; row < rows.size(); ++row) {
        const int id = rows.integer(row, QStringLiteral("objectId"));
        // Id 0 is skipped, and a department deleted again appears once.
        if (id != 0 && !seen.contains(id)) {
            seen.insert(id);
            departments.append({id, rows.text(row, QStringLiteral("objectName"))});
        }
    }
    return departments;
}
