#include "PersonImporter.h"

#include "spreadsheets/SheetTable.h"
#include "data/AppError.h"
#include "data/DMUnt.h"
#include "data/DbTransaction.h"
#include "data/PersonFields.h"
#include "data/TextHelpers.h"

namespace {

// The columns set after name, mobile number and department, in field order.
const QStringList &otherColumns()
{
    static const QStringList columns = [] {
        QStringList list = PersonFields::businessColumns();
        list.removeOne(PersonFields::nameColumn());
        list.removeOne(PersonFields::mobileColumn());
        return list;
    }();
    return columns;
}

// A column of the sheet, looked up once. One the header lacks is read by name, so that the
// sheet's own error names it, and only when a row needs it.
class SheetColumn
{
public:
    SheetColumn(const SheetTable &sheet, const QString &name)
        : m_sheet(&sheet), m_name(name), m_position(sheet.columnPosition(name))
    {
    }
    const QString &name() const { return m_name; }
    QString text(int row) const { return m_position >= 0 ? m_sheet->textAt(row, m_position) : m_sheet->text(row, m_name); }

private:
    const SheetTable *m_sheet;
    QString m_name;
    int m_position;
};

} // namespace

QString ImportFailure::describe() const
{
    QString where;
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
    const SheetColumn nameCells(sheet, PersonFields::nameColumn());
    const SheetColumn mobileCells(sheet, PersonFields::mobileColumn());
    QList<SheetColumn> otherCells;
    for (const QString &column : otherColumns())
        otherCells.append(SheetColumn(sheet, column));

    const int firstSheetRow = sheet.headerRow() + 2;
    for (int row = 0; row < sheet.rowCount(); ++row) {
        at.sheetRow = firstSheetRow + row;
        // Both cells are read for every row, so a sheet without either column fails at its first row.
        at.column = PersonFields::mobileColumn();
        const QString mobile = mobileCells.text(row);
        at.column = PersonFields::nameColumn();
        const QString name = Text::trimmed(nameCells.text(row));
        if (!name.isEmpty()) {
            person.append();
            person.setText(PersonFields::nameColumn(), name);
            at.column = PersonFields::mobileColumn();
            person.setText(PersonFields::mobileColumn(), mobile);
            at.column = PersonFields::departmentColumn();
            person.setInt(PersonFields::departmentColumn(), departmentId);
            for (const SheetColumn &cells : std::as_const(otherCells)) {
                at.column = cells.name();
                person.setText(cells.name(), cells.text(row));
            }
            at.column.clear();
            if (progress)
                progress->storing(name);
            rows.add(person.post());
        }
        if (progress)
            progress->update(row + 1);
    }
    at = Position();
}
