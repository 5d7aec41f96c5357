#include "PersonHistory.h"

#include "data/Database.h"
#include "data/DbIdList.h"
#include "data/DbRows.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

namespace PersonHistory {

namespace {

const PersonFields::Field *fieldOf(const QString &column)
{
    if (column == PersonFields::hireDateColumn())
        return &PersonFields::hireDateField();
    return PersonFields::find(column);
}

int departmentOf(const PersonValues &values)
{
    return DbValues::toInt(values.value(PersonFields::indexOf(PersonFields::departmentColumn())));
}

QString nameOf(const PersonValues &values)
{
    return DbValues::toText(values.value(PersonFields::indexOf(PersonFields::nameColumn())));
}

// The values in recordedColumns() order.
QStringList textsOf(const PersonValues &values, const QVariant &hireDate)
{
    QStringList texts;
    const QVector<PersonFields::Field> &fields = PersonFields::all();
    for (int i = 0; i < fields.size(); ++i)
        texts.append(valueText(fields.at(i).column, values.value(i)));
    texts.append(valueText(PersonFields::hireDateColumn(), hireDate));
    return texts;
}

QStringList textsOf(const DbRows &rows, int row)
{
    QStringList texts;
    for (const QString &column : recordedColumns())
        texts.append(valueText(column, rows.value(row, column)));
    return texts;
}

QString dateValueText(const QVariant &value)
{
    return valueText(PersonFields::hireDateColumn(), value);
}

QJsonArray periodsOf(const DbRows &periods, int personId)
{
    QJsonArray kept;
    for (int row = 0; row < periods.size(); ++row) {
        if (periods.integer(row, QStringLiteral("personId")) != personId)
            continue;
        QJsonObject period;
        period.insert(QStringLiteral("hireDate"), dateValueText(periods.value(row, QStringLiteral("hireDate"))));
        period.insert(QStringLiteral("leaveDate"), dateValueText(periods.value(row, QStringLiteral("leaveDate"))));
        period.insert(QStringLiteral("leaveTypeId"), periods.integer(row, QStringLiteral("leaveTypeId")));
        period.insert(QStringLiteral("leaveReason"), periods.text(row, QStringLiteral("leaveReason")));
        kept.append(period);
    }
    return kept;
}

} // namespace

QString valueText(const QString &column, const QVariant &value)
{
    if (value.isNull())
        return {};
    const PersonFields::Field *field = fieldOf(column);
    if (field && field->kind == PersonFields::Kind::Date) {
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            return {};
        const QDate date = value.typeId() == QMetaType::QDate ? value.toDate() : DbValues::parseDate(text);
        return date.isValid() ? DbValues::dateText(date) : text;
    }
    if (field && field->kind == PersonFields::Kind::Integer) {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        return ok ? QString::number(number) : value.toString();
    }
    return value.toString();
}

QStringList recordedColumns()
{
    static const QStringList columns = [] {
        QStringList made;
        for (const PersonFields::Field &field : PersonFields::all())
            made.append(field.column);
        made.append(PersonFields::hireDateColumn());
        return made;
    }();
    return columns;
}

ChangeEntry added(qint64 personId, const PersonValues &values, const QVariant &hireDate)
{
    ChangeEntry entry{ChangeAction::PersonAdded, personId, nameOf(values), departmentOf(values), {}, {}, {}};
    const QStringList columns = recordedColumns();
    const QStringList texts = textsOf(values, hireDate);
    for (int i = 0; i < columns.size(); ++i) {
        if (!texts.at(i).isEmpty())
            entry.fields.append({columns.at(i), QString(), texts.at(i)});
    }
    return entry;
}

std::optional<ChangeEntry> changed(qint64 personId, const DbRows &before, const PersonValues &after,
                                   const QVariant &hireDate)
{
    ChangeEntry entry{ChangeAction::PersonChanged, personId, nameOf(after), departmentOf(after), {}, {}, {}};
    const QStringList columns = recordedColumns();
    const QStringList old = textsOf(before, 0);
    const QStringList now = textsOf(after, hireDate);
    for (int i = 0; i < columns.size(); ++i) {
        if (old.at(i) != now.at(i))
            entry.fields.append({columns.at(i), old.at(i), now.at(i)});
    }
    if (entry.fields.isEmpty())
        return std::nullopt;
    return entry;
}

QList<ChangeEntry> deleted(Database &database, const QList<int> &personIds)
{
    QList<ChangeEntry> entries;
    entries.reserve(personIds.size());
    const QStringList columns = recordedColumns();
    for (qsizetype first = 0; first < personIds.size(); first += DbIdList::kChunk) {
        const QList<int> chunk = personIds.mid(first, DbIdList::kChunk);
        const DbParams params = DbIdList::params(chunk);
        const QString in = DbIdList::marks(chunk.size());
        const DbRows people =
            database.queryAll(QStringLiteral("select * from Person where id in(%1) order by id").arg(in), params);
        const DbRows periods = database.queryAll(
            QStringLiteral("select personId, hireDate, leaveDate, leaveTypeId, leaveReason from EmploymentPeriod "
                           "where personId in(%1) order by id")
                .arg(in),
            params);
        for (int row = 0; row < people.size(); ++row) {
            const int personId = people.integer(row, QStringLiteral("id"));
            ChangeEntry entry{ChangeAction::PersonDeleted,
                              personId,
                              people.text(row, PersonFields::nameColumn()),
                              people.integer(row, PersonFields::departmentColumn()),
                              {},
                              {},
                              {}};
            const QStringList texts = textsOf(people, row);
            for (int i = 0; i < columns.size(); ++i) {
                if (!texts.at(i).isEmpty())
                    entry.fields.append({columns.at(i), texts.at(i), QString()});
            }
            entry.extra.insert(QStringLiteral("leavingDate"),
                               dateValueText(people.value(row, PersonFields::leavingDateColumn())));
            entry.extra.insert(QStringLiteral("periods"), periodsOf(periods, personId));
            entries.append(entry);
        }
    }
    return entries;
}

} // namespace PersonHistory
