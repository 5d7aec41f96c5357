#include "PersonImporter.h"

#include "accounts/Session.h"

#include "EmploymentStore.h"
#include "PersonStore.h"
#include "RosterSheet.h"
#include "data/AppError.h"
#include "history/ChangeLog.h"
#include "data/BulkInsert.h"
#include "data/Database.h"
#include "data/PersonFields.h"
#include "data/ResidentIdNumber.h"
#include "data/TextHelpers.h"
#include "spreadsheets/SheetTable.h"

#include <QJsonArray>

namespace {

// A column of the sheet, looked up once. A roster need not have every column: one the header
// lacks reads empty. Only a sheet without names is refused, by the sheet's own error naming the
// column, at the first row.
class SheetColumn
{
public:
    SheetColumn(const SheetTable &sheet, const QString &name)
        : m_sheet(&sheet), m_name(name), m_position(sheet.columnPosition(name))
    {
    }
    const QString &name() const { return m_name; }
    QString text(int row) const
    {
        if (m_position >= 0)
            return m_sheet->textAt(row, m_position);
        return m_name == PersonFields::nameColumn() ? m_sheet->text(row, m_name) : QString();
    }

private:
    const SheetTable *m_sheet;
    QString m_name;
    int m_position;
};

// One entry for the whole import, naming the file, the department and the ids it added, so that
// it can be undone.
ChangeEntry importEntry(const SheetTable &sheet, int departmentId, const QString &department, const ImportedRows &rows)
{
    const QString file = sheet.sourceFileName().isEmpty() ? sheet.sheetName() : sheet.sourceFileName();
    ChangeEntry entry{ChangeAction::PersonsImported,
                      0,
                      department,
                      departmentId,
                      QStringLiteral("从“%1”导入%2名员工到“%3”").arg(file, QString::number(rows.count()), department),
                      {},
                      {}};
    QJsonArray ids;
    for (int id : rows.ids())
        ids.append(id);
    entry.extra.insert(QStringLiteral("file"), file);
    entry.extra.insert(QStringLiteral("ids"), ids);
    return entry;
}

} // namespace

QString ImportFailure::describe() const
{
    if (noHeader)
        return reason;
    QString where;
    if (sheetRow > 0)
        where = QStringLiteral("第%1行").arg(sheetRow);
    if (!column.isEmpty())
        where += QStringLiteral("“%1”列").arg(column);
    return where + QStringLiteral("有误：") + reason;
}

PersonImporter::PersonImporter(const Session &session) : m_database(session.database()), m_session(session) { }

ImportOutcome PersonImporter::importFile(const QString &path, int departmentId, ImportProgress *progress)
{
    RosterSheet roster = RosterSheet::read(path);
    if (!roster.hasHeader())
        return {ImportedRows(), ImportFailure::headerNotFound(roster.headerProblem())};
    roster.useRememberedMap(m_database);
    return importSheet(roster.table(), departmentId, progress);
}

ImportOutcome PersonImporter::importSheet(const SheetTable &sheet, int departmentId, ImportProgress *progress,
                                          const QSet<int> &skippedSheetRows)
{
    ImportOutcome outcome;
    if (!sheet.hasDataRows())
        return outcome;
    if (progress)
        progress->start(sheet.rowCount());
    Position at;
    try {
        m_database.writeTransaction([&] {
            // The department stays while the rows go in: a seat deleting it meanwhile waits.
            const QString department = PersonStore(m_session).requireDepartment(departmentId);
            storeRows(sheet, departmentId, progress, skippedSheetRows, at, outcome.rows);
            if (outcome.rows.isEmpty())
                return;
            // Every employee imported starts at work, with the sheet's hire date when it has one;
            // the periods go out with the import's entry in the history.
            m_session.changeLog().recordWith({importEntry(sheet, departmentId, department, outcome.rows)},
                                             EmploymentStore(m_session).firstPeriodWrites(outcome.rows.ids()));
        });
    } catch (const DbError &) {
        throw;
    } catch (const RecordGoneError &) {
        throw;
    } catch (const AppError &error) {
        outcome.rows = ImportedRows();
        outcome.failure = ImportFailure{at.sheetRow, at.column, error.message()};
    }
    return outcome;
}

void PersonImporter::storeRows(const SheetTable &sheet, int departmentId, ImportProgress *progress,
                               const QSet<int> &skippedSheetRows, Position &at, ImportedRows &rows)
{
    PersonStore people(m_session);
    const QVector<PersonFields::Field> &fields = PersonFields::all();
    QList<SheetColumn> cells;
    for (const PersonFields::Field &field : fields)
        cells.append(SheetColumn(sheet, field.column));
    const int nameAt = PersonFields::indexOf(PersonFields::nameColumn());
    const int mobileAt = PersonFields::indexOf(PersonFields::mobileColumn());
    const int departmentAt = PersonFields::indexOf(PersonFields::departmentColumn());
    const int idNumberAt = PersonFields::indexOf(PersonFields::idNumberColumn());
    // Sheets made before hire dates were kept lack the column; it is read only where it stands.
    const PersonFields::Field &hireDate = PersonFields::hireDateField();
    const bool hasHireDates = sheet.columnPosition(hireDate.column) >= 0;
    const SheetColumn hireDates(sheet, hireDate.column);

    // Rows go in as many at a time as suit the engine: across a network each statement is a
    // round trip. A database error ends the import whichever row of a group caused it.
    const qsizetype rowsPerBatch = BulkInsert(m_database).rowsPerBatch();
    QList<PersonValues> pending;
    QList<QVariant> pendingHireDates;
    const auto storePending = [&] {
        if (pending.isEmpty())
            return;
        for (qint64 id : people.insertAfterCheck(pending, pendingHireDates))
            rows.add(id);
        pending.clear();
        pendingHireDates.clear();
    };

    const int firstSheetRow = sheet.headerRow() + 2;
    PersonValues values(fields.size());
    for (int row = 0; row < sheet.rowCount(); ++row) {
        at.sheetRow = firstSheetRow + row;
        // Both cells are read for every row, so a sheet without names fails at its first row.
        at.column = PersonFields::mobileColumn();
        const QString mobile = cells.at(mobileAt).text(row);
        at.column = PersonFields::nameColumn();
        const QString name = Text::trimmed(cells.at(nameAt).text(row));
        if (!name.isEmpty() && !skippedSheetRows.contains(at.sheetRow)) {
            // The columns are read in the order the import always set them: name, mobile number,
            // department, then the others in field order.
            values[nameAt] = name;
            values[mobileAt] = mobile;
            values[departmentAt] = departmentId;
            for (int i = 0; i < fields.size(); ++i) {
                if (i == nameAt || i == mobileAt || i == departmentAt)
                    continue;
                at.column = fields.at(i).column;
                values[i] = i == idNumberAt ? ResidentIdNumber::normalized(cells.at(i).text(row))
                                            : PersonFields::storedValue(fields.at(i), cells.at(i).text(row));
            }
            QVariant hired;
            if (hasHireDates) {
                at.column = hireDate.column;
                hired = PersonFields::storedValue(hireDate, hireDates.text(row));
            }
            at.column.clear();
            if (progress)
                progress->storing(name);
            pending.append(values);
            pendingHireDates.append(hired);
            if (pending.size() >= rowsPerBatch)
                storePending();
        }
        if (progress)
            progress->update(row + 1);
    }
    at = Position();
    storePending();
}
