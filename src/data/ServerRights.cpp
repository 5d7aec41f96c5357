/*
 * Builds the PostgreSQL statements that make a server enforce each login user's rights itself, one
 * list per schema step. Every statement is written with the placeholder @P, which statementsOfStep
 * replaces with a role prefix, so that the users' group, the administrators' group, the door role
 * and every user's login role carry one database's prefix. The prefix is either read back from the
 * policy an earlier step created (rolePrefixQuery, then rolePrefixOf) or derived from the database
 * name (rolePrefix). Step kServerRightsVersion makes the groups, the table mapping user numbers to
 * roles and its trigger, the security-definer functions, the grants and the row-level policies;
 * step 11 replaces the visibility functions with DepartmentVisibility's rule; each later kind of
 * employee-owned record brings its own grants and policies at its own step. adminGroup and
 * doorRole name two of those roles the way the filled statements do.
 */
#include "ServerRights.h"

#include "DepartmentVisibility.h"
#include "PersonOwnedTable.h"
#include "Schema.h"

#include <cassert>

namespace ServerRights {

namespace {

// The step that gave the server the one visibility rule of the program.
constexpr int kOneVisibilityRuleVersion = 11;

// Room for the prefix and a user number within the 63 bytes of a role name.
constexpr int kPrefixBytes = 30;

// Every occurrence of "@P" is replaced, so "@P_user" becomes the users' group and "@P." the start
// of a login role. For the prefix "hr_main", the statements name "hr_main_user", and user number
// E001 gets "hr_main.e001", because employee_role_of lowercases the number.
QString fill(QString sql, const QString &prefix)
{
    return sql.replace(QLatin1String("@P"), prefix);
}

// The rights as the server first enforced them (the step of Schema::kServerRightsVersion), but for
// the tables that belong to an employee, whose rights each kind describes (PersonOwnedTable).
// The tables a program role reads. Department and LeaveType rows are locked (for key share) when
// an employee or a leaving is written, which the server allows only to a role that may update
// some column and passes an update policy: users get that, with a check no new row passes.
const char *const kFirstStatements[] = {
    // Groups and the door; a role already there from an earlier attempt is kept.
    R"SQL(do $do$ begin
  if not exists (select from pg_roles where rolname = '@P_user') then create role "@P_user" nologin; end if;
  if not exists (select from pg_roles where rolname = '@P_admin') then create role "@P_admin" nologin; end if;
  if not exists (select from pg_roles where rolname = '@P_door') then
    create role "@P_door" login password '@P_door';
  end if;
end $do$)SQL",
    R"SQL(grant "@P_user" to "@P_admin")SQL",
    R"SQL(do $do$ begin
  execute format('revoke connect on database %I from public', current_database());
  execute format('grant connect on database %I to "@P_user", "@P_door"', current_database());
end $do$)SQL",

    // Which login role a user number is, and back.
    R"SQL(create table UserRole(num citext primary key, role text not null unique))SQL",
    R"SQL(create function employee_role_of(p_num text) returns text language sql immutable as $f$
  select case when octet_length('@P.' || lower(p_num)) <= 63 then '@P.' || lower(p_num)
              else '@P.' || md5(lower(p_num)) end $f$)SQL",
    R"SQL(create function employee_session_num() returns citext language sql stable security definer
  set search_path = public, pg_temp as $f$ select num from UserRole where role = session_user $f$)SQL",
    R"SQL(create function employee_is_admin() returns boolean language sql stable security definer
  set search_path = public, pg_temp as $f$
  select pg_has_role(session_user, '@P_admin', 'member')
      or pg_has_role(session_user, (select relowner from pg_class where oid = 'public.userinfo'::regclass), 'member') $f$)SQL",
    // The program's tree rule: the root, and a granted department whose parent is shown.
    R"SQL(create function employee_visible_depts() returns integer[] language sql stable security definer
  set search_path = public, pg_temp as $f$
  with recursive visible(id) as (
    select id from Department where pid = 0
    union
    select d.id from Department d join visible v on d.pid = v.id
     where d.id in (select deptID from UserDept where userNum = employee_session_num()))
  select coalesce(array_agg(id), '{}') from visible $f$)SQL",

    // A user's login role: made (or taken back, when it is one of this database's) with the user,
    // its administrator membership following the kind, gone with the user.
    R"SQL(create function employee_grant_kind(p_role text, p_admin boolean) returns void language plpgsql
  security definer set search_path = public, pg_temp as $f$
declare
  member_of text[] := array(select g.rolname::text from pg_auth_members m join pg_roles g on g.oid = m.roleid
                             join pg_roles u on u.oid = m.member where u.rolname = p_role);
begin
  if not '@P_user' = any (member_of) then
    execute format('grant %I to %I', '@P_user', p_role);
  end if;
  if p_admin and not '@P_admin' = any (member_of) then
    execute format('grant %I to %I', '@P_admin', p_role);
  elsif not p_admin and '@P_admin' = any (member_of) then
    execute format('revoke %I from %I', '@P_admin', p_role);
  end if;
end $f$)SQL",
    R"SQL(create function employee_adopt_role(p_num text, p_admin boolean) returns void language plpgsql
  security definer set search_path = public, pg_temp as $f$
declare
  r text := employee_role_of(p_num);
begin
  if exists (select from pg_roles where rolname = r) then
    if (select rolsuper or rolcreaterole or rolcreatedb from pg_roles where rolname = r)
       or not pg_has_role(r, '@P_user', 'member') then
      raise exception '服务器上已经有名为“%”的角色，它不属于本数据库，没有添加用户。', r using errcode = '42710';
    end if;
    -- Left behind by a database of the same name: no password of before stays on it.
    execute format('alter role %I login password null', r);
  else
    execute format('create role %I login', r);
  end if;
  perform employee_grant_kind(r, p_admin);
  insert into UserRole(num, role) values(p_num, r) on conflict (num) do update set role = excluded.role;
end $f$)SQL",
    R"SQL(create function employee_drop_role(p_num text) returns void language plpgsql
  security definer set search_path = public, pg_temp as $f$
declare
  r text;
begin
  delete from UserRole where num = p_num::citext returning role into r;
  if r is not null then
    execute format('drop role if exists %I', r);
  end if;
end $f$)SQL",
    R"SQL(create function userinfo_roles() returns trigger language plpgsql security definer
  set search_path = public, pg_temp as $f$
begin
  if tg_op = 'DELETE' then
    perform employee_drop_role(old.num);
    return null;
  end if;
  if tg_op = 'UPDATE' and old.num is distinct from new.num then
    perform employee_drop_role(old.num);
  end if;
  if tg_op = 'INSERT' or old.num is distinct from new.num then
    perform employee_adopt_role(new.num, coalesce(new.authen, 0) = 1);
  elsif exists (select from UserRole where num = new.num) then
    perform employee_grant_kind((select role from UserRole where num = new.num), coalesce(new.authen, 0) = 1);
  else
    perform employee_adopt_role(new.num, coalesce(new.authen, 0) = 1);
  end if;
  return null;
end $f$)SQL",
    R"SQL(create trigger UserInfoRoles after insert or delete or update of num, authen on UserInfo
  for each row execute function userinfo_roles())SQL",
    R"SQL(select employee_adopt_role(num, coalesce(authen, 0) = 1) from UserInfo order by id)SQL",

    // Passwords reach the server as SCRAM-SHA-256 verifiers made on the client, never in the clear.
    R"SQL(create function employee_set_password(p_num text, p_verifier text) returns void language plpgsql
  security definer set search_path = public, pg_temp as $f$
declare
  r text := (select role from UserRole where num = p_num::citext);
begin
  if r is null then
    raise exception '没有编号为“%”的用户。', p_num using errcode = '42704';
  end if;
  if not (employee_is_admin() or r = session_user) then
    raise exception '只有管理员可以设置其他用户的密码。' using errcode = '42501';
  end if;
  if p_verifier not like 'SCRAM-SHA-256$%' then
    raise exception '密码只能以客户端算出的 SCRAM-SHA-256 校验值设置。' using errcode = '22023';
  end if;
  execute format('alter role %I password %L', r, p_verifier);
end $f$)SQL",

    // The login's steps before a password is known, for the door; the waits are LoginThrottle's.
    R"SQL(create function employee_login_role(p_num text) returns text language sql stable security definer
  set search_path = public, pg_temp as $f$ select role from UserRole where num = p_num::citext $f$)SQL",
    R"SQL(create function employee_login_blocked_until(p_key text) returns bigint language sql stable
  security definer set search_path = public, pg_temp as $f$
  select coalesce((select blockedUntil from LoginFailure where num = p_key::citext), 0) $f$)SQL",
    // The time is the seat's, as on a file; a wait already set is never shortened by it.
    R"SQL(create function employee_login_failed(p_key text, p_now bigint) returns integer language plpgsql
  security definer set search_path = public, pg_temp as $f$
declare
  n integer;
  w bigint;
begin
  insert into LoginFailure(num, failures, blockedUntil) values(p_key, 1, 0)
    on conflict(num) do update set failures = LoginFailure.failures + 1 returning failures into n;
  w := case when n < 5 then 0 else least(30000::bigint * (2::bigint ^ least(n - 5, 10))::bigint, 900000) end;
  if w > 0 then
    update LoginFailure set blockedUntil = greatest(blockedUntil, p_now + w) where num = p_key::citext;
  end if;
  return n;
end $f$)SQL",
    R"SQL(create function employee_login_forget(p_key text) returns void language plpgsql
  security definer set search_path = public, pg_temp as $f$
begin
  if not (employee_is_admin() or p_key::citext = employee_session_num()) then
    raise exception '只有管理员可以清除其他用户的登录失败记录。' using errcode = '42501';
  end if;
  delete from LoginFailure where num = p_key::citext;
end $f$)SQL",

    // Functions run for whom they are granted to, and nobody else.
    R"SQL(revoke execute on function employee_role_of(text), employee_session_num(), employee_is_admin(),
  employee_visible_depts(), employee_grant_kind(text, boolean), employee_adopt_role(text, boolean),
  employee_drop_role(text), userinfo_roles(), employee_set_password(text, text), employee_login_role(text),
  employee_login_blocked_until(text), employee_login_failed(text, bigint), employee_login_forget(text) from public)SQL",
    R"SQL(grant execute on function employee_session_num(), employee_is_admin(), employee_visible_depts(),
  employee_role_of(text), employee_set_password(text, text), employee_login_forget(text), employee_login_role(text),
  employee_login_blocked_until(text), employee_login_failed(text, bigint) to "@P_user")SQL",
    R"SQL(grant execute on function employee_login_role(text), employee_login_blocked_until(text),
  employee_login_failed(text, bigint) to "@P_door")SQL",

    // Table privileges: what each group may do at all.
    R"SQL(grant select on AppSettings, Department, LeaveType, UserInfo, UserDept to "@P_user")SQL",
    R"SQL(grant select, insert, update, delete on Person to "@P_user")SQL",
    R"SQL(grant select, insert on ChangeLog to "@P_user")SQL",
    R"SQL(grant update(pass) on UserInfo to "@P_user")SQL",
    R"SQL(grant update(id) on Department, LeaveType to "@P_user")SQL",
    R"SQL(grant usage on all sequences in schema public to "@P_user")SQL",
    R"SQL(grant insert, update, delete on AppSettings, Department, LeaveType, UserInfo, UserDept to "@P_admin")SQL",
    R"SQL(grant select, insert, update, delete on LoginFailure to "@P_admin")SQL",
    R"SQL(grant select, update on all sequences in schema public to "@P_admin")SQL",
    R"SQL(grant select on AppSettings to "@P_door")SQL",
    R"SQL(grant insert on ChangeLog to "@P_door")SQL",

    // Row-level security: administrators see every row, users the rows of their departments.
    R"SQL(alter table Person enable row level security)SQL",
    R"SQL(create policy person_granted on Person to "@P_user"
  using (BMID in (select unnest(employee_visible_depts()))) with check (BMID in (select unnest(employee_visible_depts()))))SQL",
    R"SQL(create policy person_admin on Person to "@P_admin" using (true) with check (true))SQL",
    R"SQL(alter table ChangeLog enable row level security)SQL",
    R"SQL(create policy log_read on ChangeLog for select to "@P_user"
  using (deptId in (select unnest(employee_visible_depts())) or userNum = (select employee_session_num())))SQL",
    R"SQL(create policy log_write on ChangeLog for insert to "@P_user"
  with check (userNum = (select employee_session_num())
              and (coalesce(deptId, 0) = 0 or deptId in (select unnest(employee_visible_depts())))))SQL",
    R"SQL(create policy log_admin on ChangeLog to "@P_admin" using (true) with check (true))SQL",
    R"SQL(create policy log_door on ChangeLog for insert to "@P_door" with check (action = 'login.throttled'))SQL",
    R"SQL(alter table UserInfo enable row level security)SQL",
    R"SQL(create policy user_self on UserInfo to "@P_user"
  using (num = (select employee_session_num())) with check (num = (select employee_session_num())))SQL",
    R"SQL(create policy user_admin on UserInfo to "@P_admin" using (true) with check (true))SQL",
    R"SQL(alter table UserDept enable row level security)SQL",
    R"SQL(create policy rights_self on UserDept for select to "@P_user" using (userNum = (select employee_session_num())))SQL",
    R"SQL(create policy rights_admin on UserDept to "@P_admin" using (true) with check (true))SQL",
    R"SQL(alter table AppSettings enable row level security)SQL",
    R"SQL(create policy settings_read on AppSettings for select to "@P_user" using (true))SQL",
    R"SQL(create policy settings_admin on AppSettings to "@P_admin" using (true) with check (true))SQL",
    R"SQL(create policy settings_door on AppSettings for select to "@P_door" using (key = 'schema_version'))SQL",
    R"SQL(alter table Department enable row level security)SQL",
    R"SQL(create policy dept_read on Department for select to "@P_user" using (true))SQL",
    R"SQL(create policy dept_lock on Department for update to "@P_user" using (true) with check (false))SQL",
    R"SQL(create policy dept_admin on Department to "@P_admin" using (true) with check (true))SQL",
    R"SQL(alter table LeaveType enable row level security)SQL",
    R"SQL(create policy type_read on LeaveType for select to "@P_user" using (true))SQL",
    R"SQL(create policy type_lock on LeaveType for update to "@P_user" using (true) with check (false))SQL",
    R"SQL(create policy type_admin on LeaveType to "@P_admin" using (true) with check (true))SQL",
};

// One rule of visibility for every statement (DepartmentVisibility): the trees' departments, and
// the staff of those granted to the user, the root's only where it is granted too. The first
// rights let the root's staff through for every user.
QStringList oneVisibilityRule()
{
    // The session's user number is passed to DepartmentVisibility as an SQL expression rather than
    // a value. The rule it builds is therefore evaluated for whichever login role calls the
    // function.
    const QString user = QStringLiteral("employee_session_num()");
    // Both functions share this template, so %2 must be a query yielding a column named id.
    // array_agg over no rows gives null, and coalesce turns that into an empty array, so a user
    // granted nothing gets '{}' and the policies match no row.
    const QString function = QStringLiteral(
        "create or replace function %1() returns integer[] language sql stable security definer "
        "set search_path = public, pg_temp as $f$ select coalesce(array_agg(id), '{}') from (%2) v $f$");
    // The staff rule is used for Person's read and write checks alike, so a user can only write
    // employees into departments whose staff they may see.
    const QString staff = QStringLiteral("BMID in (select unnest(employee_staff_depts()))");
    // "create or replace" keeps the grants employee_visible_depts already has, which is a
    // PostgreSQL rule. The new employee_staff_depts starts out executable by PUBLIC, so only it is
    // revoked and then granted to the users' group. Person's policy and ChangeLog's read policy
    // move to the staff rule; ChangeLog's insert policy keeps the check step 10 gave it.
    return {
        function.arg(QStringLiteral("employee_visible_depts"), DepartmentVisibility::shownDepartments(user)),
        function.arg(QStringLiteral("employee_staff_depts"), DepartmentVisibility::staffDepartments(user)),
        QStringLiteral("revoke execute on function employee_staff_depts() from public"),
        QStringLiteral(R"SQL(grant execute on function employee_staff_depts() to "@P_user")SQL"),
        QStringLiteral("alter policy person_granted on Person using (%1) with check (%1)").arg(staff),
        QStringLiteral("alter policy log_read on ChangeLog using (deptId in (select unnest(employee_staff_depts())) "
                       "or userNum = (select employee_session_num()))"),
    };
}

// The grants and policies of a kind of record that belongs to an employee.
QStringList ownedTableStatements(const PersonOwnedTable &kind)
{
    // The staff rule exists on a server from its step on; an earlier kind follows its employee.
    assert(kind.rights == PersonOwnedTable::Rights::ThroughPerson || kind.sinceVersion > kOneVisibilityRuleVersion);
    // For ThroughPerson, the subquery on Person runs under the querying user's own Person policy,
    // so an owned row is visible exactly when its employee is. Otherwise the row's own department
    // column is checked against employee_staff_depts, which exists only from step 11. That is what
    // the assert above demands.
    const QString visible = kind.rights == PersonOwnedTable::Rights::ThroughPerson
        ? QStringLiteral("exists (select 1 from Person p where p.id = %1)").arg(kind.personColumn)
        : QStringLiteral("%1 in (select unnest(employee_staff_depts()))").arg(kind.departmentColumn);
    // "All sequences in schema public" covers only the sequences that exist when the grant runs.
    // The sequence grants are therefore repeated with each kind, once its table and id sequence
    // exist; Schema::applyUpgradesFrom creates a version's kinds before that version's rights.
    // Administrators get no table grant here: they reach the table as members of the users' group,
    // and their own policy lets every row through.
    return {
        QStringLiteral(R"SQL(grant select, insert, update, delete on %1 to "@P_user")SQL").arg(kind.table),
        QStringLiteral(R"SQL(grant usage on all sequences in schema public to "@P_user")SQL"),
        QStringLiteral(R"SQL(grant select, update on all sequences in schema public to "@P_admin")SQL"),
        QStringLiteral("alter table %1 enable row level security").arg(kind.table),
        QStringLiteral(R"SQL(create policy %1_granted on %2 to "@P_user" using (%3) with check (%3))SQL")
            .arg(kind.policyStem, kind.table, visible),
        QStringLiteral(R"SQL(create policy %1_admin on %2 to "@P_admin" using (true) with check (true))SQL")
            .arg(kind.policyStem, kind.table),
    };
}

// This is step kServerRightsVersion's whole list: the fixed statements, then the rights of every
// kind whose table existed by that step. Kinds made later get theirs in statementsOfStep at their
// own version, so no kind is granted twice.
QStringList firstStatements()
{
    QStringList all;
    // The raw texts are decoded as UTF-8 because the functions' exception messages are Chinese.
    for (const char *statement : kFirstStatements)
        all.append(QString::fromUtf8(statement));
    for (const PersonOwnedTable &kind : PersonOwnedTables::all()) {
        // A kind from before the server held rights has had no grants or policies yet, so it gets
        // them at this step together with Person's.
        if (kind.sinceVersion <= Schema::kServerRightsVersion)
            all.append(ownedTableStatements(kind));
    }
    return all;
}

} // namespace

// Lowercases the name, keeps a-z and 0-9, and turns every other character into '_'; for example
// "人事-Db" becomes "___db". The result is ASCII, so 30 characters are 30 bytes. A role name is then
// the prefix, ".", and the user number, or the number's 32-character md5 when that would pass 63
// bytes: 30 + 1 + 32 = 63 fits.
QString rolePrefix(const QString &databaseName)
{
    QString prefix;
    for (const QChar c : databaseName.toLower()) {
        // Letters outside a-z after toLower, and each half of a surrogate pair, count as one QChar
        // each and become one '_' each.
        const bool plain
            = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        prefix.append(plain ? c : QLatin1Char('_'));
    }
    // Two names that differ only in their cut-off tail, or only in the characters mapped to '_',
    // give the same prefix.
    return prefix.left(kPrefixBytes);
}

QString rolePrefixQuery()
{
    return QStringLiteral(R"SQL(select coalesce((select min(r.rolname) from pg_policy p
    join pg_roles r on r.oid = any(p.polroles)
    where p.polname = 'person_granted' and p.polrelid = to_regclass('public.person')), '') as made,
  current_database() as name)SQL");
}

// Once the rights exist, the prefix is taken from the users' group they were made with, e.g.
// "hr_main_user" gives "hr_main". Later steps then keep naming the same roles even if the database
// has since been renamed. With made = '' (step kServerRightsVersion not yet taken), the prefix is
// derived from the current name.
QString rolePrefixOf(const QString &made, const QString &databaseName)
{
    const QString usersSuffix = QStringLiteral("_user");
    // chopped removes exactly the five characters of "_user". A made role without that suffix
    // falls back to the derived prefix as well.
    return made.endsWith(usersSuffix) ? made.chopped(usersSuffix.size()) : rolePrefix(databaseName);
}

QString adminGroup(const QString &prefix)
{
    // This matches what "@P_admin" becomes after fill with the same prefix.
    return prefix + QStringLiteral("_admin");
}

QString doorRole(const QString &prefix)
{
    // This matches "@P_door", the role whose statements grant only the pre-password login
    // functions, reading the schema_version setting and inserting 'login.throttled' log rows.
    return prefix + QStringLiteral("_door");
}

// Versions below kServerRightsVersion yield an empty list. Steps 10 and 11 bring their
// hand-written statements. Every later version adds the statements of each kind made at exactly
// that version: version 12 with one such kind yields that kind's six statements.
QStringList statementsOfStep(int version, const QString &prefix)
{
    QStringList statements;
    if (version == Schema::kServerRightsVersion)
        statements = firstStatements();
    else if (version == kOneVisibilityRuleVersion)
        statements = oneVisibilityRule();
    // The strict comparison keeps step 10 from adding its kinds a second time; firstStatements
    // already includes every kind up to that step.
    if (version > Schema::kServerRightsVersion) {
        for (const PersonOwnedTable &kind : PersonOwnedTables::all()) {
            if (kind.sinceVersion == version)
                statements.append(ownedTableStatements(kind));
        }
    }
    // The placeholder is filled last, in one place, so the fixed statements, the visibility rule
    // and the kinds' statements all receive the same prefix.
    for (QString &statement : statements)
        statement = fill(statement, prefix);
    return statements;
}

} // namespace ServerRights
