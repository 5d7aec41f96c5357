/*
 * Runs the database side of the user page: it reads users and the departments offered as rights,
 * and it adds, removes, changes and re-passwords a user, each whole operation inside one
 * m_database.writeTransaction. The capitalised methods each run or build one statement, and the
 * lower-case operations combine them and record what changed through the session's change log.
 * changeUser runs no statements itself: it reads the user and its rights, works out only the
 * rights that differ, builds ChangeWrite values through UpdateUser, revokeWrites and grantWrites,
 * and hands them with the history entries to recordWith. Department names for the history are
 * fetched in chunks sized by the engine, and the id stands in when a name is missing.
 */
#include "UserStore.h"

#include "Session.h"

#include "AccountStore.h"
#include "LoginThrottle.h"
#include "PasswordHash.h"
#include "ServerAccounts.h"
#include "history/ChangeLog.h"
#include "data/Database.h"
#include "data/DbIdList.h"

#include <QHash>
#include <QSet>

UserStore::UserStore(const Session &session) : m_database(session.database()), m_session(session) { }

bool UserStore::UserExists(const QString &number)
{
    DbCursor user = m_database.query(QStringLiteral(" select id  from UserInfo  where num = :num"),
                                     {{QStringLiteral("num"), number}});
    // True when the query yields at least one row for the number.
    return user.next();
}

void UserStore::InsertUser(const QString &number, const QString &name, int kind, const QString &storedPassword)
{
    m_database.execute(QStringLiteral(" insert into UserInfo(num,name,pass,authen ) values(:num,:name,:pass,:authen)"),
                       {{QStringLiteral("num"), number},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("pass"), storedPassword},
                        {QStringLiteral("authen"), kind}});
}

void UserStore::AddUserDept(const QString &userNumber, int deptId)
{
    // Database::Reuse::Prepared suits this statement because its text never changes, and addUser
    // runs it once per granted department.
    m_database.execute(QStringLiteral(" insert into UserDept(userNum,deptID ) values(:userNum,:deptID)"),
                       {{QStringLiteral("userNum"), userNumber}, {QStringLiteral("deptID"), deptId}},
                       Database::Reuse::Prepared);
}

void UserStore::DeleteUserDepts(const QString &number)
{
    // Removes rights by user number alone, so it also clears rights to departments the user page
    // does not offer.
    m_database.execute(QStringLiteral(" delete from UserDept where userNum = :num"), {{QStringLiteral("num"), number}});
}

void UserStore::DeleteUser(const QString &number)
{
    m_database.execute(QStringLiteral(" delete from UserInfo where num = :num"), {{QStringLiteral("num"), number}});
}

ChangeWrite UserStore::UpdateUser(const QString &number, const QString &name, int kind) const
{
    // Builds the update without running it; changeUser adds it to its writes only when the name or
    // kind differs or no row was found.
    return {QStringLiteral(" update UserInfo set name = :name, authen = :authen where num = :num"),
            {{QStringLiteral("name"), name}, {QStringLiteral("authen"), kind}, {QStringLiteral("num"), number}},
            true};
}

QList<UserRow> UserStore::users()
{
    DbCursor rows = m_database.query(QStringLiteral("select id, num, name, authen from UserInfo order by id"));
    QList<UserRow> users;
    while (rows.next())
        users.append({rows.integer(QStringLiteral("id")), rows.text(QStringLiteral("num")),
                      rows.text(QStringLiteral("name")), rows.integer(QStringLiteral("authen"))});
    return users;
}

QList<OfferedDepartment> UserStore::offeredDepartments()
{
    // Only rows whose pid is 1 are offered, ordered by id; any other department never appears
    // here, which is why changeUser leaves rights to them alone.
    DbCursor departments = m_database.query(QStringLiteral(" select * from Department where pid = 1 order by id "));
    QList<OfferedDepartment> offered;
    while (departments.next())
        offered.append({departments.integer(QStringLiteral("id")), departments.text(QStringLiteral("name"))});
    return offered;
}

QStringList UserStore::userDeptIds(const QString &number)
{
    DbCursor rights = m_database.query(QStringLiteral(" select * from UserDept where UserNum = :num"),
                                       {{QStringLiteral("num"), number}});
    QStringList ids;
    while (rights.next())
        ids.append(QString::number(rights.integer(QStringLiteral("deptID"))));
    return ids;
}

bool UserStore::DeptInList(const QString &deptId, const QStringList &ids)
{
    // Compares whole entries, case-sensitively: with ids ["1","12"], "12" is found and "2" is not.
    return ids.contains(deptId, Qt::CaseSensitive);
}

void UserStore::addUser(const QString &number, const QString &name, int kind, const QList<int> &grantedDepts)
{
    // Built once and thrown from two places: inside the transaction when the number is already
    // taken, and after a failed insert that another seat's concurrent add caused.
    const Refusal taken(QStringLiteral("编号必须唯一，该编号已经存在，请重新输入！"));
    // Hashed before the transaction, so that the write lock is not held while it is worked out.
    const QString initial = AccountStore(m_session).newUserPassword();
    const QString stored = PasswordHash::hash(initial);
    try {
        m_database.writeTransaction([&] {
            // Checked under the write lock, so that two seats cannot both find the number free.
            if (UserExists(number))
                throw taken;
            InsertUser(number, name, kind, stored);
            // UserInfo gets the hash, while ServerAccounts::setPassword is given the plain initial
            // text.
            ServerAccounts::setPassword(m_database, number, initial);
            // Each id in grantedDepts is inserted as given, in the given order.
            for (int deptId : grantedDepts)
                AddUserDept(number, deptId);
            // Every history field has an empty before value and the new value after it, since the
            // user did not exist before.
            m_session.changeLog().record(
                {ChangeAction::UserAdded,
                 0,
                 number,
                 0,
                 {},
                 {{QStringLiteral("编号"), QString(), number},
                  {QStringLiteral("姓名"), QString(), name},
                  {QStringLiteral("类型"), QString(), kindCaption(kind)},
                  {QStringLiteral("部门权限"), QString(), namesOf(grantedDepts, departmentNames(grantedDepts))}},
                 {}});
        });
    } catch (const ConnectionLostError &) {
        // A lost connection or a moved database passes through unchanged and never reaches the
        // DbError clause below, so no recheck query is tried after them.
        throw;
    } catch (const DatabaseMovedError &) {
        throw;
    } catch (const DbError &) {
        // A server checks only at the insert, against the unique index: the other seat's user
        // is there now, and the insert broke on it.
        if (UserExists(number))
            throw taken;
        // Any other database error, or a failed insert whose number is still free, propagates as
        // it was raised.
        throw;
    }
}

void UserStore::removeUser(const QString &number)
{
    m_database.writeTransaction([&] {
        // The user's entries in the change history stay: they name the user by number.
        const std::optional<UserRow> user = userOf(number);
        DeleteUser(number);
        // Runs even when no UserInfo row matched, which clears rights left under the number; the
        // history is written only when a row existed.
        DeleteUserDepts(number);
        if (user)
            m_session.changeLog().record({ChangeAction::UserDeleted,
                                          user->id,
                                          number,
                                          0,
                                          {},
                                          {{QStringLiteral("编号"), user->number, QString()},
                                           {QStringLiteral("姓名"), user->name, QString()},
                                           {QStringLiteral("类型"), kindCaption(user->kind), QString()}},
                                          {}});
    });
}

bool UserStore::resetPassword(const QString &number)
{
    const QString initial = AccountStore(m_session).newUserPassword();
    const QString stored = PasswordHash::hash(initial);
    // Returns the lambda's own result, so the caller gets false when no UserInfo row had the
    // number.
    return m_database.writeTransaction([&] {
        const int changed = m_database.execute(QStringLiteral(" update UserInfo set pass = :pass where num = :num"),
                                               {{QStringLiteral("pass"), stored}, {QStringLiteral("num"), number}});
        // The server account, the login throttle and the history are touched only when a row
        // actually changed.
        if (changed > 0) {
            ServerAccounts::setPassword(m_database, number, initial);
            LoginThrottle(m_database).forget(number);
            // That it happened, never the password or its hash.
            m_session.changeLog().record(
                {ChangeAction::PasswordReset, 0, number, 0, QStringLiteral("密码已重置为新用户的初始密码"), {}, {}});
        }
        return changed > 0;
    });
}

void UserStore::changeUser(const QString &number, const QString &name, int kind, const QList<int> &offeredDepts,
                           const QList<int> &grantedDepts)
{
    m_database.writeTransaction([&] {
        // The user with its rights in one statement: across a network each statement is a round
        // trip, and a user may hold a thousand departments.
        QSet<int> rightsBefore;
        // With no user row this gives std::nullopt, but rightsBefore is still filled from
        // UserDept.
        const std::optional<UserRow> before = userWithRights(number, rightsBefore);
        // Only what changes is written: the rights withdrawn, and the rights added once each.
        const QSet<int> granted(grantedDepts.cbegin(), grantedDepts.cend());
        QList<int> added;
        QList<int> withdrawn;
        QSet<int> listed;
        // For example, rightsBefore {1,2,3}, offeredDepts [2,3,4] and grantedDepts [3,4,4] give
        // added [4] (3 is already held, the second 4 is skipped through listed) and withdrawn [2]
        // (held, offered, not granted); 1 stays because the page does not offer it.
        for (int deptId : grantedDepts) {
            if (!rightsBefore.contains(deptId) && !listed.contains(deptId)) {
                added.append(deptId);
                listed.insert(deptId);
            }
        }
        // Only offered departments can be withdrawn, which is what keeps rights to departments the
        // page does not offer.
        for (int deptId : offeredDepts) {
            if (rightsBefore.contains(deptId) && !granted.contains(deptId) && !listed.contains(deptId)) {
                withdrawn.append(deptId);
                listed.insert(deptId);
            }
        }
        QList<ChangeWrite> writes;
        // A missing user still gets the update, which then matches no row, and its rights are
        // still revoked and granted under the number.
        if (!before || before->name != name || before->kind != kind)
            writes.append(UpdateUser(number, name, kind));
        writes.append(revokeWrites(number, withdrawn));
        writes.append(grantWrites(number, added));
        const QList<ChangeEntry> entries
            = before ? changeEntries(*before, kind, added, withdrawn) : QList<ChangeEntry>();
        m_session.changeLog().recordWith(entries, writes);
    });
}

QList<ChangeWrite> UserStore::revokeWrites(const QString &number, const QList<int> &deptIds) const
{
    QList<ChangeWrite> writes;
    // Chunks follow the engine's limit on ids per statement: with a limit of 500, 1200 ids make
    // three deletes of 500, 500 and 200.
    const qsizetype perStatement = m_database.engine().idsPerStatement();
    for (qsizetype first = 0; first < deptIds.size(); first += perStatement) {
        const QList<int> chunk = deptIds.mid(first, perStatement);
        DbParams params = DbIdList::params(chunk);
        // num is appended after the id parameters from DbIdList::params, and the IN list gets one
        // mark per id in the chunk.
        params.append({QStringLiteral("num"), number});
        writes.append({QStringLiteral(" delete from UserDept where userNum = :num and deptID in(%1)")
                           .arg(DbIdList::marks(chunk.size())),
                       params});
    }
    return writes;
}

QList<ChangeWrite> UserStore::grantWrites(const QString &number, const QList<int> &deptIds) const
{
    QList<ChangeWrite> writes;
    const qsizetype perStatement = m_database.engine().rowsPerInsert();
    for (qsizetype first = 0; first < deptIds.size(); first += perStatement) {
        const QList<int> chunk = deptIds.mid(first, perStatement);
        QStringList rows;
        DbParams params{{QStringLiteral("num"), number}};
        // Parameter names restart at grant0 in each chunk because each statement has its own
        // parameters: chunk [7,9] gives values(:num,:grant0),(:num,:grant1) with grant0 7 and
        // grant1 9.
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            const QString mark = QStringLiteral("grant%1").arg(i);
            rows.append(QStringLiteral("(:num,:%1)").arg(mark));
            params.append({mark, chunk.at(i)});
        }
        // The last field is true only for a one-row chunk, whose statement text is then the same
        // every time.
        writes.append({QStringLiteral(" insert into UserDept(userNum,deptID ) values") + rows.join(QLatin1Char(',')),
                       params, chunk.size() == 1});
    }
    return writes;
}

QList<ChangeEntry> UserStore::changeEntries(const UserRow &before, int kind, const QList<int> &added,
                                            const QList<int> &withdrawn)
{
    QList<ChangeEntry> entries;
    // A kind change gets its own entry; a change of name alone records no entry here.
    if (before.kind != kind)
        entries.append({ChangeAction::UserKindChanged,
                        before.id,
                        before.number,
                        0,
                        {},
                        {{QStringLiteral("类型"), kindCaption(before.kind), kindCaption(kind)}},
                        {}});
    if (!added.isEmpty() || !withdrawn.isEmpty()) {
        // Both lists named in one statement.
        const QHash<int, QString> names = departmentNames(added + withdrawn);
        ChangeEntry entry{ChangeAction::UserRightsChanged, before.id, before.number, 0, {}, {}, {}};
        // Added names go in the after column and withdrawn names in the before column, the same
        // way addUser and removeUser fill the two columns.
        if (!added.isEmpty())
            entry.fields.append({QStringLiteral("授予部门"), QString(), namesOf(added, names)});
        if (!withdrawn.isEmpty())
            entry.fields.append({QStringLiteral("收回部门"), namesOf(withdrawn, names), QString()});
        entries.append(entry);
    }
    return entries;
}

std::optional<UserRow> UserStore::userWithRights(const QString &number, QSet<int> &rights)
{
    // The left join yields one row per right with the user columns repeated, or a single row with
    // a null deptID when the user holds none, and no row at all when no user has the number.
    DbCursor rows = m_database.query(
        QStringLiteral("select u.id, u.num, u.name, u.authen, d.deptID from UserInfo u left join UserDept d "
                       "on d.userNum = u.num where u.num = :num"),
        {{QStringLiteral("num"), number}});
    std::optional<UserRow> user;
    while (rows.next()) {
        // The user is taken from the first row only; later rows only add rights.
        if (!user)
            user = UserRow{rows.integer(QStringLiteral("id")), rows.text(QStringLiteral("num")),
                           rows.text(QStringLiteral("name")), rows.integer(QStringLiteral("authen"))};
        // Skips the null deptID row of a user who holds no rights.
        if (!rows.value(rows.column(QStringLiteral("deptID"))).isNull())
            rights.insert(rows.integer(QStringLiteral("deptID")));
    }
    if (!user) {
        // No user row: the rights still held under the number are what the writes change.
        for (const QString &id : userDeptIds(number))
            rights.insert(id.toInt());
    }
    return user;
}

std::optional<UserRow> UserStore::userOf(const QString &number)
{
    DbCursor row = m_database.query(QStringLiteral("select id, num, name, authen from UserInfo where num = :num"),
                                    {{QStringLiteral("num"), number}});
    if (!row.next())
        return std::nullopt;
    UserRow user{row.integer(QStringLiteral("id")), row.text(QStringLiteral("num")), row.text(QStringLiteral("name")),
                 row.integer(QStringLiteral("authen"))};
    while (row.next()) { }
    return user;
}

QHash<int, QString> UserStore::departmentNames(const QList<int> &ids)
{
    QHash<int, QString> names;
    // Same chunking as revokeWrites; an id with no Department row simply gets no entry in the
    // result.
    const qsizetype perStatement = m_database.engine().idsPerStatement();
    for (qsizetype first = 0; first < ids.size(); first += perStatement) {
        const QList<int> chunk = ids.mid(first, perStatement);
        DbCursor rows = m_database.query(
            QStringLiteral("select id, name from Department where id in(%1)").arg(DbIdList::marks(chunk.size())),
            DbIdList::params(chunk));
        while (rows.next())
            names.insert(rows.integer(QStringLiteral("id")), rows.text(QStringLiteral("name")));
    }
    return names;
}

QString UserStore::namesOf(const QList<int> &ids, const QHash<int, QString> &names)
{
    QStringList listed;
    // An id missing from names falls back to its decimal text: ids [3,99] with only 3 named give
    // that name, the ideographic comma, then "99".
    for (int id : ids)
        listed.append(names.value(id, QString::number(id)));
    return listed.join(QStringLiteral("、"));
}

QString UserStore::kindCaption(int kind)
{
    // Only kind 1 gets the administrator caption; any other value, not just 0, gets the
    // ordinary-user caption.
    return kind == 1 ? QStringLiteral("系统管理员") : QStringLiteral("普通用户");
}
