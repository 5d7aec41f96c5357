/*
 * Brings back a deleted employee from the history entry that recorded its deletion. refusalOf
 * accepts only deletion entries whose employee id is free in Person; restore asks again inside a
 * write transaction before writing anything. It then inserts the Person row under its old id,
 * using the entry's old texts, the chosen department and the kept hire and leaving dates. Next it
 * writes back each kept kind's rows, starts an employment period when none was kept, and records a
 * PersonRestored entry pointing back to the deletion. formerDepartment lets a caller learn
 * beforehand whether a department must be chosen.
 */
#include "PersonRestore.h"

#include "accounts/Session.h"

#include "EmploymentStore.h"
#include "PersonHistory.h"
#include "PersonStore.h"

#include "data/AppError.h"
#include "history/ChangeLog.h"
#include "history/ChangeLogReader.h"
#include "data/Database.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"
#include "data/PersonOwnedTable.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// An empty text becomes a QVariant of string type built without a value, not the text itself.
QVariant dateOrNull(const QString &text)
{
    if (text.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    return text;
}

// A kept value as its column takes it: no value, or an empty text, is none.
QVariant keptValue(const QJsonValue &value)
{
    // A missing key, a JSON null and an empty string all become an invalid QVariant.
    if (value.isNull() || value.isUndefined() || (value.isString() && value.toString().isEmpty()))
        return {};
    return value.toVariant();
}

} // namespace

PersonRestore::PersonRestore(const Session &session) : m_database(session.database()), m_session(session) { }

std::optional<QString> PersonRestore::refusal(qint64 entryId)
{
    return refusalOf(ChangeLogReader(m_database).entry(entryId));
}

std::optional<QString> PersonRestore::refusalOf(const ChangeLogEntry &entry)
{
    if (entry.id == 0 || entry.action != ChangeAction::PersonDeleted)
        return QStringLiteral("只能从“删除员工”的记录恢复员工，请选择一条删除员工的记录。");
    // A row with the entry's id means the employee is already back, since restore reinserts under
    // the same id.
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
    // The entry's department only counts while its Department row exists.
    return department.isEmpty() ? 0 : entry.departmentId;
}

qint64 PersonRestore::restore(qint64 entryId, int departmentId)
{
    // One transaction, so the Person row, its kept rows, any new period and the history entry are
    // stored together or not at all.
    return m_database.writeTransaction([&] {
        // Asked again inside the transaction: another seat may have restored it meanwhile.
        const ChangeLogEntry deleted = ChangeLogReader(m_database).entry(entryId);
        if (const std::optional<QString> refused = refusalOf(deleted))
            throw Refusal(*refused);
        // 0 means "the former department".
        const int department = departmentId != 0 ? departmentId : deleted.departmentId;
        PersonStore(m_session).requireDepartment(department);

        QHash<QString, QString> stored;
        // Columns missing from the entry read as empty text through the QHash default, which
        // storedValue then converts.
        for (const FieldChange &field : deleted.fields)
            stored.insert(field.field, field.oldText);
        stored.insert(PersonFields::departmentColumn(), QString::number(department));

        // The id is inserted explicitly, so the kept rows and the history keep pointing at the
        // same employee.
        QStringList columns{PersonFields::idColumn()};
        QStringList marks{QStringLiteral(":id")};
        DbParams params{{QStringLiteral("id"), deleted.objectId}};
        PersonValues values;
        const QVector<PersonFields::Field> &fields = PersonFields::all();
        for (int i = 0; i < fields.size(); ++i) {
            const PersonFields::Field &field = fields.at(i);
            // The converted values are kept as well, for the PersonRestored entry built below.
            values.append(PersonFields::storedValue(field, stored.value(field.column)));
            columns.append(field.column);
            // With three fields the marks are :p0, :p1 and :p2.
            marks.append(QStringLiteral(":p%1").arg(i));
            params.append({QStringLiteral("p%1").arg(i), values.last()});
        }
        const QString hired = stored.value(PersonFields::hireDateColumn());
        // Written under this key by PersonHistory::deleted.
        const QString left = deleted.extra.value(QStringLiteral("leavingDate")).toString();
        columns << PersonFields::hireDateColumn() << PersonFields::leavingDateColumn();
        marks << QStringLiteral(":hired") << QStringLiteral(":left");
        params.append({QStringLiteral("hired"), dateOrNull(hired)});
        params.append({QStringLiteral("left"), dateOrNull(left)});
        m_database.execute(QStringLiteral("insert into Person(%1) values(%2)")
                               .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                           params);

        for (const PersonOwnedTable &kind : PersonOwnedTables::all())
            restoreKept(kind, deleted);
        // An employee is never without a period: an entry that kept none starts one.
        if (deleted.extra.value(QStringLiteral("periods")).toArray().isEmpty())
            EmploymentStore(m_session).startPeriod(deleted.objectId, dateOrNull(hired));

        // Built like an added entry, then its action and summary are replaced.
        ChangeEntry restored = PersonHistory::added(deleted.objectId, values, dateOrNull(hired));
        restored.action = ChangeAction::PersonRestored;
        restored.summary = QStringLiteral("从%1的删除记录恢复").arg(deleted.at);
        // Links the restore to the deletion it came from.
        restored.extra.insert(QStringLiteral("fromEntry"), deleted.id);
        m_session.changeLog().record(restored);
        return deleted.objectId;
    });
}

void PersonRestore::restoreKept(const PersonOwnedTable &kind, const ChangeLogEntry &deleted)
{
    if (kind.deletedEntryKey.isEmpty())
        return;
    QStringList columns{kind.personColumn};
    QStringList marks{QStringLiteral(":person")};
    for (int c = 0; c < kind.keptColumns.size(); ++c) {
        const QString &column = kind.keptColumns.at(c);
        columns.append(column);
        QString mark = QStringLiteral(":c%1").arg(c);
        // A column that refers to another table is bound through a subselect, so a referenced row
        // that is gone since the deletion gives no value instead of its old id; for example :c1
        // becomes (select id from T where id = :c1).
        for (const auto &[referring, table] : kind.keptReferences) {
            if (referring == column)
                mark = QStringLiteral("(select id from %1 where id = %2)").arg(table, mark);
        }
        marks.append(mark);
    }
    const QString insert = QStringLiteral("insert into %1(%2) values(%3)")
                               .arg(kind.table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    // The same prepared text runs once per kept row; an entry with no array under the key inserts
    // nothing.
    for (const QJsonValue &value : deleted.extra.value(kind.deletedEntryKey).toArray()) {
        const QJsonObject row = value.toObject();
        DbParams params{{QStringLiteral("person"), deleted.objectId}};
        for (int c = 0; c < kind.keptColumns.size(); ++c)
            params.append({QStringLiteral("c%1").arg(c), keptValue(row.value(kind.keptColumns.at(c)))});
        m_database.execute(insert, params);
    }
}
