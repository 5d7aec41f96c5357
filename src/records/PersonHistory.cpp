/*
 * Builds the change history's entries for adding, editing and deleting employees, each holding
 * per-column before and after texts in recordedColumns() order. Every value passes through
 * valueText, so texts taken from editor values and texts read from a Person row are in one form
 * and can be compared or stored alike. added keeps the non-empty new texts, changed keeps only the
 * columns whose text differs, and deleted reads the doomed rows in engine-sized chunks. For each
 * row it also attaches the leaving date and every kept kind's rows as a JSON array under that
 * kind's key, which PersonRestore later reads back.
 */
#include "PersonHistory.h"

#include "data/Database.h"
#include "data/DbIdList.h"
#include "data/DbRows.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"
#include "data/PersonOwnedTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace PersonHistory {

namespace {

// The hire date column is matched first and resolved to hireDateField(); any other column goes to
// PersonFields::find, and when that gives null valueText falls back to the plain text.
const PersonFields::Field *fieldOf(const QString &column)
{
    if (column == PersonFields::hireDateColumn())
        return &PersonFields::hireDateField();
    return PersonFields::find(column);
}

int departmentOf(const PersonValues &values)
{
    // Reads by field index, so values must be laid out in PersonFields::all() order.
    return DbValues::toInt(values.value(PersonFields::indexOf(PersonFields::departmentColumn())));
}

QString nameOf(const PersonValues &values)
{
    return DbValues::toText(values.value(PersonFields::indexOf(PersonFields::nameColumn())));
}

// The values in recordedColumns() order.
QStringList textsOf(const PersonValues &values, const QVariant &hireDate)
{
    // Entry i pairs with field i, and the hire date goes last, so texts.at(i) lines up with
    // recordedColumns().at(i) in added and changed.
    QStringList texts;
    const QVector<PersonFields::Field> &fields = PersonFields::all();
    for (int i = 0; i < fields.size(); ++i)
        texts.append(valueText(fields.at(i).column, values.value(i)));
    texts.append(valueText(PersonFields::hireDateColumn(), hireDate));
    return texts;
}

// Reads by column name from the given row, in the same order as the other textsOf, so the two
// lists can be compared index by index.
QStringList textsOf(const DbRows &rows, int row)
{
    QStringList texts;
    for (const QString &column : recordedColumns())
        texts.append(valueText(column, rows.value(row, column)));
    return texts;
}

// Formats through the hire date column's field, so the leaving date, which recordedColumns() does
// not name, is written the same way as a hire date.
QString dateValueText(const QVariant &value)
{
    return valueText(PersonFields::hireDateColumn(), value);
}

// The kinds of record a deleted employee's entry keeps.
QList<const PersonOwnedTable *> keptKinds()
{
    // Only kinds with a deletedEntryKey are kept; PersonRestore::restoreKept skips the same kinds.
    QList<const PersonOwnedTable *> kinds;
    for (const PersonOwnedTable &kind : PersonOwnedTables::all()) {
        if (!kind.deletedEntryKey.isEmpty())
            kinds.append(&kind);
    }
    return kinds;
}

} // namespace

QString valueText(const QString &column, const QVariant &value)
{
    // An empty result means "no value": added and deleted leave such columns out of the entry.
    if (value.isNull())
        return {};
    const PersonFields::Field *field = fieldOf(column);
    if (field && field->kind == PersonFields::Kind::Date) {
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            return {};
        // A QDate is used as it is, and anything else is parsed; a text that does not parse is
        // kept unchanged rather than lost.
        const QDate date = value.typeId() == QMetaType::QDate ? value.toDate() : DbValues::parseDate(text);
        return date.isValid() ? DbValues::dateText(date) : text;
    }
    if (field && field->kind == PersonFields::Kind::Integer) {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        // Normalizes integers so that, for example, the text "007" and the number 7 both become
        // "7" and changed() sees no difference.
        return ok ? QString::number(number) : value.toString();
    }
    return value.toString();
}

QStringList recordedColumns()
{
    // Built once, on the first call.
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
    // Columns with no value are skipped; the old text of each added field is empty.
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
    // Row 0 is taken, so before must hold this person's row first.
    const QStringList old = textsOf(before, 0);
    const QStringList now = textsOf(after, hireDate);
    for (int i = 0; i < columns.size(); ++i) {
        if (old.at(i) != now.at(i))
            entry.fields.append({columns.at(i), old.at(i), now.at(i)});
    }
    // Nothing differs, so the caller has nothing to record.
    if (entry.fields.isEmpty())
        return std::nullopt;
    return entry;
}

QList<ChangeEntry> deleted(Database &database, const QList<int> &personIds)
{
    QList<ChangeEntry> entries;
    entries.reserve(personIds.size());
    const QStringList columns = recordedColumns();
    const qsizetype perStatement = database.engine().idsPerStatement();
    // With 1200 ids and 500 per statement, the chunks start at 0, 500 and 1000, the last holding
    // 200 ids: three statements.
    for (qsizetype first = 0; first < personIds.size(); first += perStatement) {
        const QList<int> chunk = personIds.mid(first, perStatement);
        // Each employee with the rows of its other records, every kind a JSON text of its own, in one
        // statement: across a network every statement is a round trip.
        QString kept;
        const QList<const PersonOwnedTable *> kinds = keptKinds();
        // The k-th kind's rows come back in a column named kept<k>, which is read back by the same
        // index when the entry is built.
        for (int k = 0; k < kinds.size(); ++k)
            kept += QStringLiteral(", %1 as kept%2")
                        .arg(database.engine().rowsAsJson(kinds.at(k)->table, kinds.at(k)->personColumn,
                                                          QStringLiteral("p.id"), kinds.at(k)->keptColumns))
                        .arg(k);
        // An id with no Person row yields no row here, and so no entry.
        const DbRows rows
            = database.queryAll(QStringLiteral("select p.*%1 from Person p where p.id in(%2) order by p.id")
                                    .arg(kept, DbIdList::marks(chunk.size())),
                                DbIdList::params(chunk));
        for (int row = 0; row < rows.size(); ++row) {
            const int personId = rows.integer(row, QStringLiteral("id"));
            ChangeEntry entry{ChangeAction::PersonDeleted,
                              personId,
                              rows.text(row, PersonFields::nameColumn()),
                              rows.integer(row, PersonFields::departmentColumn()),
                              {},
                              {},
                              {}};
            const QStringList texts = textsOf(rows, row);
            for (int i = 0; i < columns.size(); ++i) {
                if (!texts.at(i).isEmpty())
                    entry.fields.append({columns.at(i), texts.at(i), QString()});
            }
            // The leaving date is not among the recorded columns, so it rides in extra for
            // restore() to read back.
            entry.extra.insert(QStringLiteral("leavingDate"),
                               dateValueText(rows.value(row, PersonFields::leavingDateColumn())));
            // A kept column whose text is not a JSON array gives an empty array.
            for (int k = 0; k < kinds.size(); ++k)
                entry.extra.insert(
                    kinds.at(k)->deletedEntryKey,
                    QJsonDocument::fromJson(rows.text(row, QStringLiteral("kept%1").arg(k)).toUtf8()).array());
            entries.append(entry);
        }
    }
    return entries;
}

} // namespace PersonHistory
