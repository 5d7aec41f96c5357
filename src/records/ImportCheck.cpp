/*
 * Builds the issue list shown before an import. It reads the sheet rows that have a name and
 * parses their ID numbers with ResidentIdNumber::check. It then collects the well-shaped numbers
 * and trimmed mobiles and looks them all up in a single DuplicateFinder::byNumbers call. After
 * that it walks the rows in sheet order, adding issues for invalid numbers, numbers repeated
 * within the sheet, and numbers or mobiles already held on record. sheetRows and writeCsv only
 * read the finished list.
 */
#include "ImportCheck.h"

#include "DuplicateFinder.h"
#include "data/AppError.h"
#include "data/PersonFields.h"
#include "data/ResidentIdNumber.h"
#include "data/TextHelpers.h"
#include "spreadsheets/SheetTable.h"
#include "spreadsheets/TableWriter.h"

#include <QHash>

#include <algorithm>

namespace {

struct SheetRow
{
    int sheetRow = 0;
    ResidentIdNumber number;
    QString mobile; // trimmed
};

QString describe(const QList<ExistingEmployee> &employees)
{
    QStringList described;
    for (const ExistingEmployee &employee : employees)
        described.append(employee.describe());
    return described.join(QStringLiteral("、"));
}

} // namespace

ImportCheck ImportCheck::ofSheet(const SheetTable &sheet, Database &database, const QDate &today)
{
    ImportCheck check;
    const int nameAt = sheet.columnPosition(PersonFields::nameColumn());
    const int numberAt = sheet.columnPosition(PersonFields::idNumberColumn());
    const int mobileAt = sheet.columnPosition(PersonFields::mobileColumn());
    // Without a name column, or without both number columns, the check is empty and rowCount stays
    // 0.
    if (nameAt < 0 || (numberAt < 0 && mobileAt < 0))
        return check;

    // A cell the reader could not use is not checked: the import refuses it where it reads it,
    // naming its row and column.
    auto cell = [&sheet](int row, int column) -> QString {
        if (column < 0)
            return {};
        try {
            return sheet.textAt(row, column);
        } catch (const AppError &) {
            return {};
        }
    };
    // With the header at row index 0, data row 0 is reported as sheet row 2: one for the header
    // and one because sheet numbering starts at 1.
    const int firstSheetRow = sheet.headerRow() + 2;
    QList<SheetRow> rows;
    rows.reserve(sheet.rowCount());
    for (int row = 0; row < sheet.rowCount(); ++row) {
        // Rows without a trimmed name are neither checked nor counted.
        if (Text::trimmed(cell(row, nameAt)).isEmpty())
            continue;
        SheetRow read;
        read.sheetRow = firstSheetRow + row;
        read.number = ResidentIdNumber::check(cell(row, numberAt), today);
        read.mobile = Text::trimmed(cell(row, mobileAt));
        rows.append(read);
    }

    check.m_rowCount = int(rows.size());
    QStringList numbers;
    QStringList mobiles;
    for (const SheetRow &row : rows) {
        // A number with the right shape is looked up even when it fails validation, so one row can
        // get both an invalid issue and a duplicate issue.
        if (row.number.hasNumberShape())
            numbers.append(row.number.number());
        if (!row.mobile.isEmpty())
            mobiles.append(row.mobile);
    }
    const NumberHolders holders = DuplicateFinder(database).byNumbers(numbers, mobiles);
    const QHash<QString, QList<ExistingEmployee>> &numberHolders = holders.byIdNumber;
    const QHash<QString, QList<ExistingEmployee>> &mobileHolders = holders.byMobile;

    const QString numberColumn = PersonFields::idNumberColumn();
    const QString mobileColumn = PersonFields::mobileColumn();
    // Where each number first stands in the sheet; the ASCII case of an X does not tell numbers apart.
    QHash<QString, int> firstRowOf;
    for (const SheetRow &row : rows) {
        const ResidentIdNumber &number = row.number;
        if (!number.isValid() && !number.isEmpty())
            check.m_issues.append({row.sheetRow, numberColumn, number.problem(), {}});
        if (number.hasNumberShape()) {
            // Keys are upper-cased so a final x and X match. Every later repeat names the first
            // row, not the one just before it.
            const auto first = firstRowOf.constFind(number.number().toUpper());
            if (first != firstRowOf.constEnd())
                check.m_issues.append(
                    {row.sheetRow, numberColumn, QStringLiteral("与第%1行的身份证号码相同。").arg(first.value()), {}});
            else
                firstRowOf.insert(number.number().toUpper(), row.sheetRow);
            // byNumbers keys its result by the values exactly as they were passed in, so the same
            // number() string finds them.
            const auto holders = numberHolders.constFind(number.number());
            if (holders != numberHolders.constEnd())
                check.m_issues.append({row.sheetRow, numberColumn, QStringLiteral("身份证号码已是已有员工的号码。"),
                                       describe(holders.value())});
        }
        const auto holders = mobileHolders.constFind(row.mobile);
        // Rows without a mobile are skipped, as their empty value was never looked up.
        if (!row.mobile.isEmpty() && holders != mobileHolders.constEnd())
            check.m_issues.append(
                {row.sheetRow, mobileColumn, QStringLiteral("联系方式与已有员工相同。"), describe(holders.value())});
    }
    return check;
}

// A row with several issues appears once.
QSet<int> ImportCheck::sheetRows() const
{
    QSet<int> rows;
    for (const ImportIssue &issue : m_issues)
        rows.insert(issue.sheetRow);
    return rows;
}

QStringList ImportCheck::columnCaptions()
{
    return {QStringLiteral("行"), QStringLiteral("列"), QStringLiteral("问题"), QStringLiteral("已有员工")};
}

void ImportCheck::writeCsv(const QString &path) const
{
    QList<TableColumn> columns;
    for (const QString &caption : columnCaptions())
        columns.append({caption, false});
    // The writer calls the lambda until it returns false. `next` walks m_issues in order and is
    // shared by reference across those calls.
    qsizetype next = 0;
    TableWriter::writeCsv(path, columns, [&](TableRow &row) {
        if (next == m_issues.size())
            return false;
        const ImportIssue &issue = m_issues.at(next++);
        // The fields are in the order of columnCaptions.
        row = {QString::number(issue.sheetRow), issue.column, issue.problem, issue.existing};
        return true;
    });
}
