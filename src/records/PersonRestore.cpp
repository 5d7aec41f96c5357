#include "PersonRestore.h"

#include "EmploymentStore.h"
#include "PersonHistory.h"
#include "PersonStore.h"

#include "data/AppError.h"
#include "history/ChangeLog.h"
#include "history/ChangeLogReader.h"
#include "data/Database.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"

#include <QHash>
#include <QJsonArray>

namespace {

QVariant dateOrNull(const QString &text)
{
    if (text.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    return text;
}

} // namespace

PersonRestore::PersonRestore(Database &database) : m_database(database) { }

std::optional<QString> PersonRestore::refusal(qint64 entryId)
{
    return refusalOf(ChangeLogReader(m_database).entry(entryId));
}

std::optional<QString> PersonRestore::refusalOf(const ChangeLogEntry &entry)
{
    if (entry.id == 0 || entry.action != ChangeAction::PersonDeleted)
        return QStringLiteral("只能从“删除员工”的记录恢复员工，请选择一条删除员工的记录。");
    const DbRows present = m_database.queryAll(QStringLiteral("select id from Person where id = :id"),
                                               {{QStringLiteral("id"), entry.objectId}});
    if (!present.isEmpty())
        return QStringLiteral("员工“%1”已经恢复，不能再次恢复。").arg(entry.objectName);
    return std::nullopt;
}

int PersonRestore::formerDepartment(qint64 entryId)
{
    const ChangeLogEntry entry = ChangeLogReader(m_database).entry(entryId);
    const DbRows department = m_database.queryAll(QStringLiteral("select id from Department where id = :id"),
                                                  {{QStringLiteral("id"), entry.departmentId}});
    return department.isEmpty() ? 0 : entry.departmentId;
}

qint64 PersonRestore::restore(qint64 entryId, int departmentId)
{
    return m_database.writeTransaction([&] {
        // Asked again inside the transaction: another seat may have restored it meanwhile.
        const ChangeLogEntry deleted = ChangeLogReader(m_database).entry(entryId);
        if (const std::optional<QString> refused = refusalOf(deleted))
            throw Refusal(*refused);
        const int department = departmentId != 0 ? departmentId : deleted.departmentId;
        PersonStore(m_database).requireDepartment(department);

        QHash<QString, QString> stored;
        for (const FieldChange &field : deleted.fields)
            stored.insert(field.field, field.oldText);
        stored.insert(PersonFields::departmentColumn(), QString::number(department));

        QStringList columns{PersonFields::idColumn()};
        QStringList marks{QStringLiteral(":id")};
        DbParams params{{QStringLiteral("id"), deleted.objectId}};
        PersonValues values;
        const QVector<PersonFields::Field> &fields = PersonFields::all();
        for (int i = 0; i < fields.size(); ++i) {
            const PersonFields::Field &field = fields.at(i);
            values.append(PersonFields::storedValue(field, stored.value(field.column)));
            columns.append(field.column);
            marks.append(QStringLiteral(":p%1").arg(i));
            params.append({QStringLiteral("p%1").arg(i), values.last()});
        }
        const QString hired = stored.value(PersonFields::hireDateColumn());
        const QString left = deleted.extra.value(QStringLiteral("leavingDate")).toString();
        columns << PersonFields::hireDateColumn() << PersonFields::leavingDateColumn();
        marks << QStringLiteral(":hired") << QStringLiteral(":left");
        params.append({QStringLiteral("hired"), dateOrNull(hired)});
        params.append({QStringLiteral("left"), dateOrNull(left)});
        m_database.execute(QStringLiteral("insert into Person(%1) values(%2)")
                               .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                           params);

        const QJsonArray periods = deleted.extra.value(QStringLiteral("periods")).toArray();
        for (const QJsonValue &value : periods) {
            const QJsonObject period = value.toObject();
            // A leaving type removed since keeps its period, without the type.
            m_database.execute(
                QStringLiteral("insert into EmploymentPeriod(personId, hireDate, leaveDate, leaveTypeId, leaveReason) "
                               "values(:personId, :hired, :left, (select id from LeaveType where id = :typeId), "
                               ":reason)"),
                {{QStringLiteral("personId"), deleted.objectId},
                 {QStringLiteral("hired"), dateOrNull(period.value(QStringLiteral("hireDate")).toString())},
                 {QStringLiteral("left"), dateOrNull(period.value(QStringLiteral("leaveDate")).toString())},
                 {QStringLiteral("typeId"), period.value(QStringLiteral("leaveTypeId")).toInt()},
                 {QStringLiteral("reason"), period.value(QStringLiteral("leaveReason")).toString()}});
        }
        if (periods.isEmpty())
            EmploymentStore(m_database).startPeriod(deleted.objectId, dateOrNull(hired));

        ChangeEntry restored = PersonHistory::added(deleted.objectId, values, dateOrNull(hired));
        restored.action = ChangeAction::PersonRestored;
        restored.summary = QStringLiteral("从%1的删除记录恢复").arg(deleted.at);
        restored.extra.insert(QStringLiteral("fromEntry"), deleted.id);
        ChangeLog(m_database).record(restored);
        return deleted.objectId;
    });
}
