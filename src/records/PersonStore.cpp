#include "PersonStore.h"

#include "accounts/Session.h"

#include "EmploymentStore.h"
#include "PersonHistory.h"

#include "data/AppError.h"
#include "history/ChangeLog.h"
#include "data/BulkInsert.h"
#include "data/Database.h"
#include "data/DbIdList.h"
#include "data/DepartmentVisibility.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"
#include "data/TextHelpers.h"

#include <QStringList>
#include <cassert>

namespace {

// The employees of the departments whose staff the user works with, with the department column
// as given.
QString grantedDepartments(const QString &department = QStringLiteral("BMID"))
{
    return QStringLiteral(" select * from Person where %1 in (%2)")
        .arg(department, DepartmentVisibility::staffDepartments(QStringLiteral(":userNum")));
}

// A new employee's row is written in the columns its history entry names: the fields, then the
// hire date.
const QStringList &insertColumns()
{
    static const QStringList columns = PersonHistory::recordedColumns();
    return columns;
}

// The statements and value names are made once: an import runs the insert for every row.
QString makeInsertStatement()
{
    QStringList marks;
    for (int i = 0; i < PersonFields::all().size(); ++i)
        marks.append(QStringLiteral(":p%1").arg(i + 1));
    marks.append(QStringLiteral(":hireDate"));
    return QStringLiteral("insert into Person(%1) values(%2)")
        .arg(insertColumns().join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

const QString &insertStatement()
{
    static const QString statement = makeInsertStatement();
    return statement;
}

QString makeUpdateStatement()
{
    QString statement = QStringLiteral("update Person set  ");
    const QVector<PersonFields::Field> &fields = PersonFields::all();
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            statement += QLatin1Char(',');
        statement += fields.at(i).column + QStringLiteral("=:p%1").arg(i + 1);
    }
    return statement + QStringLiteral(" where id =:id");
}

const QString &updateStatement()
{
    static const QString statement = makeUpdateStatement();
    return statement;
}

const QStringList &fieldParamNames()
{
    static const QStringList names = [] {
        QStringList made;
        for (int i = 0; i < PersonFields::all().size(); ++i)
            made.append(QStringLiteral("p%1").arg(i + 1));
        return made;
    }();
    return names;
}

DbParams fieldParams(const PersonValues &values)
{
    // Every caller builds its values from the field table.
    assert(values.size() == PersonFields::all().size());
    DbParams params;
    params.reserve(values.size() + 2);
    const QStringList &names = fieldParamNames();
    for (int i = 0; i < values.size(); ++i)
        params.append({names.at(i), values.at(i)});
    return params;
}

QString employmentCondition(EmploymentFilter filter)
{
    switch (filter) {
    case EmploymentFilter::Employed:
        return QStringLiteral(" and %1 is null").arg(PersonFields::leavingDateColumn());
    case EmploymentFilter::Former:
        return QStringLiteral(" and %1 is not null").arg(PersonFields::leavingDateColumn());
    case EmploymentFilter::All:
        break;
    }
    return {};
}

// Whether a field the editor writes differs between the employee as it was read and as it is now.
bool changedSince(const PersonRecord &loaded, const DbRows &now)
{
    for (const QString &column : PersonHistory::recordedColumns()) {
        if (PersonHistory::valueText(column, loaded.value(column))
            != PersonHistory::valueText(column, now.value(0, column)))
            return true;
    }
    return false;
}

std::optional<PersonRecord> firstRow(DbRows rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return PersonRecord(std::move(rows));
}

} // namespace

PersonStore::PersonStore(const Session &session) : m_database(session.database()), m_session(session) { }

DbCursor PersonStore::departmentList(int deptId, const QString &userNum, EmploymentFilter filter)
{
    const QString employment = employmentCondition(filter);
    if (deptId != 0)
        return m_database.query(QStringLiteral(" select * from Person where BMID= :deptId") + employment
                                    + QStringLiteral(" order by 姓名"),
                                {{QStringLiteral("deptId"), deptId}});
    return m_database.query(grantedDepartments() + employment + QStringLiteral(" order by 姓名"),
                            {{QStringLiteral("userNum"), userNum}});
}

DbCursor PersonStore::search(const QString &userNum, SearchKind kind, const QString &typed, EmploymentFilter filter)
{
    const QString condition = kind == SearchKind::Mobile ? QStringLiteral(" and 联系方式 like :pattern")
                                                         : QStringLiteral(" and 姓名 like :pattern");
    // The department is only a filter here: "+BMID" leaves its index aside, so that the engine
    // seeks the searched column's index for the typed beginning instead of reading every
    // employee of the granted departments.
    return m_database.query(
        grantedDepartments(QStringLiteral("+BMID")) + condition + m_database.engine().likeEscapeClause()
            + employmentCondition(filter),
        {{QStringLiteral("userNum"), userNum}, {QStringLiteral("pattern"), typed + QLatin1Char('%')}});
}

std::optional<PersonRecord> PersonStore::load(int personId)
{
    return firstRow(
        m_database.queryAll(QStringLiteral(" select * from Person a, Department b where a.BMID = b.id and a.id = :id"),
                            {{QStringLiteral("id"), personId}}));
}

std::optional<PersonRecord> PersonStore::loadForSheet(int personId)
{
    return firstRow(m_database.queryAll(
        QStringLiteral(
            " SELECT a.*, b.name as 班组名称  from person a,department b  where a.bmid = b.id  and a.id = :id"),
        {{QStringLiteral("id"), personId}}));
}

QString PersonStore::requireDepartment(int departmentId)
{
    const DbRows department = m_database.queryAll(QStringLiteral("select id, name from Department where id = :id")
                                                      + m_database.engine().keepRowClause(),
                                                  {{QStringLiteral("id"), departmentId}}, Database::Reuse::Prepared);
    if (department.isEmpty())
        throw RecordGoneError(departmentGoneMessage());
    return department.text(0, QStringLiteral("name"));
}

QString PersonStore::departmentGoneMessage()
{
    return QStringLiteral("该班组已经不存在（可能刚被删除），员工没有保存。");
}

qint64 PersonStore::insert(const PersonValues &values, const QVariant &hireDate)
{
    // A new employee's texts lose their leading and trailing blanks; an update keeps them as typed.
    PersonValues trimmed = values;
    const QVector<PersonFields::Field> &fields = PersonFields::all();
    for (int i = 0; i < fields.size() && i < trimmed.size(); ++i) {
        const PersonFields::Kind kind = fields.at(i).kind;
        if ((kind == PersonFields::Kind::Text || kind == PersonFields::Kind::LongText)
            && trimmed.at(i).typeId() == QMetaType::QString)
            trimmed[i] = Text::trimmed(trimmed.at(i).toString());
    }
    return m_database.writeTransaction([&] {
        requireDepartment(DbValues::toInt(trimmed.value(PersonFields::indexOf(PersonFields::departmentColumn()))));
        const qint64 id = insertAfterCheck(trimmed, hireDate);
        EmploymentStore(m_session).startPeriod(id, hireDate);
        m_session.changeLog().record(PersonHistory::added(id, trimmed, hireDate));
        return id;
    });
}

qint64 PersonStore::insertAfterCheck(const PersonValues &values, const QVariant &hireDate)
{
    DbParams params = fieldParams(values);
    params.append({QStringLiteral("hireDate"), hireDate});
    return m_database.insert(insertStatement(), params, Database::Reuse::Prepared);
}

QList<qint64> PersonStore::insertAfterCheck(const QList<PersonValues> &rows, const QList<QVariant> &hireDates)
{
    if (rows.size() == 1)
        return {insertAfterCheck(rows.first(), hireDates.value(0))};
    QList<QVector<QVariant>> values;
    values.reserve(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        assert(rows.at(row).size() == PersonFields::all().size());
        values.append(rows.at(row));
        values.last().append(hireDates.value(row));
    }
    return BulkInsert(m_database).insertRows(QStringLiteral("Person"), insertColumns(), values);
}

QString PersonStore::changedMeanwhileMessage(const QString &name)
{
    return QStringLiteral("员工“%1”的记录在您打开以后已被他人更改，本次修改没有保存。请返回后重新打开这名员工，"
                          "看过他人的更改再修改。")
        .arg(name);
}

void PersonStore::update(int personId, const PersonValues &values, const QVariant &hireDate,
                         const std::optional<PersonRecord> &loaded)
{
    DbParams params = fieldParams(values);
    params.append({QStringLiteral("id"), personId});
    const int departmentId = DbValues::toInt(values.value(PersonFields::indexOf(PersonFields::departmentColumn())));
    m_database.writeTransaction([&] {
        // Read under the row's lock, so that the entry names what this update replaced, with the
        // department kept in place in the same statement. The row holds the current period's hire
        // date too, so the periods are read only when it changes.
        const DbRows before = m_database.queryAll(
            QStringLiteral("select *, (select id from Department where id = :departmentId%1) as departmentHeld "
                           "from Person where id = :id%2")
                .arg(m_database.engine().keepRowClause(), m_database.engine().lockRowClause()),
            {{QStringLiteral("departmentId"), departmentId}, {QStringLiteral("id"), personId}},
            Database::Reuse::Prepared);
        if (before.isEmpty()) {
            // Both gone: the department is the one to name, as when only it is.
            requireDepartment(departmentId);
            // Deleted since it was opened: saying it was changed would be untrue.
            throw Refusal(goneMessage());
        }
        if (before.value(0, QStringLiteral("departmentHeld")).isNull())
            throw RecordGoneError(departmentGoneMessage());
        // Rewriting every column from what the editor read would silently put back what another
        // seat changed since: the clerk looks at the record as it is now instead.
        if (loaded && changedSince(*loaded, before))
            throw RecordChangedError(changedMeanwhileMessage(loaded->text(PersonFields::nameColumn())));
        if (const std::optional<ChangeEntry> entry = PersonHistory::changed(personId, before, values, hireDate))
            m_session.changeLog().recordWith(*entry, updateStatement(), params);
        else
            m_database.execute(updateStatement(), params, Database::Reuse::Prepared);
        if (PersonHistory::valueText(PersonFields::hireDateColumn(), before.value(0, PersonFields::hireDateColumn()))
            != PersonHistory::valueText(PersonFields::hireDateColumn(), hireDate))
            EmploymentStore(m_session).setHireDate(personId, hireDate);
    });
}

QString PersonStore::goneMessage()
{
    return QStringLiteral("该记录已经不存在，无法修改！");
}

void PersonStore::remove(const QList<int> &ids)
{
    m_database.writeTransaction([&] {
        m_session.changeLog().record(PersonHistory::deleted(m_database, ids));
        removeUnrecorded(ids);
    });
}

void PersonStore::removeUnrecorded(const QList<int> &ids)
{
    // A whole list may be ticked; the engines take a bounded number of values per statement.
    m_database.writeTransaction([&] {
        const qsizetype perStatement = m_database.engine().idsPerStatement();
        for (qsizetype first = 0; first < ids.size(); first += perStatement) {
            const QList<int> chunk = ids.mid(first, perStatement);
            m_database.execute(QStringLiteral(" delete from Person where id in(") + DbIdList::marks(chunk.size())
                                   + QLatin1Char(')'),
                               DbIdList::params(chunk));
        }
    });
}

std::optional<QString> personRefusal(const QString &name, const QString &mobile)
{
    if (Text::trimmed(name).isEmpty())
        return QStringLiteral("请输入员工的姓名！");
    if (Text::trimmed(mobile).isEmpty())
        return QStringLiteral("请输入员工的手机号！");
    if (Text::gbkLength(mobile) != 11)
        return QStringLiteral("您输入的手机号码不正确，请输入11位的手机号码！");
    return std::nullopt;
}
