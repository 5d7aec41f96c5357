/*
 * Imports people from a spreadsheet into the person table in one transaction. importSheet starts
 * progress and runs storeRows inside runInTransaction. On an AppError it cancels the table's
 * pending edit, drops the rows gathered so far and reports the sheet row and column being written
 * when storing stopped. storeRows keeps that Position current for each cell it reads or writes.
 * Rows with a blank name are skipped but still advance progress.
 */
#include "PersonImporter.h"

#include "SheetTable.h"
#include "data/AppError.h"
#include "data/DMUnt.h"
#include "data/DbTransaction.h"
#include "data/PersonFields.h"
#include "data/TextHelpers.h"

namespace {

QString nameColumn()
{
    return QStringLiteral("姓名");
}

QString mobileColumn()
{
    return QStringLiteral("联系方式");
}

// The columns set after name, mobile number and department, in field order.
const QStringList &otherColumns()
{
    // Built once: the business columns without name and mobile, because the loop below writes
    // those two itself.
    static const QStringList columns = [] {
        QStringList list = PersonFields::businessColumns();
        list.removeOne(nameColumn());
        list.removeOne(mobileColumn());
        return list;
    }();
    return columns;
}

} // namespace

QString ImportFailure::describe() const
{
    QString where;
    // A zero row or an empty column leaves that part out, so a failure outside any row shows only
    // the reason.
    if (sheetRow > 0)
        where = QStringLiteral("第%1行").arg(sheetRow);
    if (!column.isEmpty())
        where += QStringLiteral("“%1”列").arg(column);
    return where + QStringLiteral("有误：") + reason;
}

PersonImporter::PersonImporter(TDataModuleSMS &data)
    : m_data(data)
{
}

ImportOutcome PersonImporter::importFile(const QString &path, int departmentId, ImportProgress *progress)
{
    return importSheet(SheetTable::ofFirstSheet(path), departmentId, progress);
}

ImportOutcome PersonImporter::importSheet(const SheetTable &sheet, int departmentId, ImportProgress *progress)
{
    ImportOutcome outcome;
    // An empty sheet returns an outcome with no rows and no failure, and no transaction is opened.
    if (!sheet.hasDataRows())
        return outcome;
    if (progress)
        progress->start(sheet.rowCount());
    Position at;
    try {
        runInTransaction(m_data.AC_SMS, [&] { storeRows(sheet, departmentId, progress, at, outcome.rows); });
    } catch (const AppError &error) {
        m_data.ADOTableTmpMobile.cancel();
        outcome.rows = ImportedRows();
        outcome.failure = ImportFailure{at.sheetRow, at.column, error.message()};
    }
    return outcome;
}

void PersonImporter::storeRows(const SheetTable &sheet, int departmentId, ImportProgress *progress, Position &at,
                               ImportedRows &rows)
{
    DbTable &person = m_data.ADOTableTmpMobile;
    person.open();
    // Data row 0 is reported as sheet row headerRow() + 2, e.g. 3 when headerRow() is 1.
    const int firstSheetRow = sheet.headerRow() + 2;
    for (int row = 0; row < sheet.rowCount(); ++row) {
        at.sheetRow = firstSheetRow + row;
        // Both cells are read for every row, so a sheet without either column fails at its first row.
        at.column = mobileColumn();
        const QString mobile = sheet.text(row, mobileColumn());
        at.column = nameColumn();
        const QString name = Text::trimmed(sheet.text(row, nameColumn()));
        if (!name.isEmpty()) {
            person.append();
            person.setText(nameColumn(), name);
            at.column = mobileColumn();
            person.setText(mobileColumn(), mobile);
            at.column = PersonFields::departmentColumn();
            person.setInt(PersonFields::departmentColumn(), departmentId);
            for (const QString &column : otherColumns()) {
                at.column = column;
                person.setText(column, sheet.text(row, column));
            }
            at.column.clear();
            if (progress)
                progress->storing(name);
            rows.add(person.post());
        }
        if (progress)
            progress->update(row + 1);
    }
    // Cleared on success, so the position holds a value only when storing stops part way through.
    at = Position();
}
