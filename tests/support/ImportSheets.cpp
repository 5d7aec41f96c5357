/*
 * Builds an in-memory import sheet for tests. Row 0 holds the header; each later row holds one
 * name, a fixed mobile number and, optionally, a hire date.
 */
#include "ImportSheets.h"

#include "data/PersonFields.h"

namespace ImportSheets {

SheetTable ofNames(const QStringList &names, const QStringList &hireDates)
{
    QStringList header = PersonFields::businessColumns();
    if (!hireDates.isEmpty())
        header.append(PersonFields::hireDateColumn());
    QList<XlsSheet::Cell> cells;
    for (int column = 0; column < header.size(); ++column)
        cells.append({0, quint16(column), header.at(column)});
    for (int row = 0; row < names.size(); ++row) {
        // Name and mobile find their columns by header lookup. The hire date goes to the last
        // column because it was appended last; when given, it needs at least as many entries as
        // names.
        cells.append({quint32(row + 1), quint16(header.indexOf(PersonFields::nameColumn())), names.at(row)});
        cells.append(
            {quint32(row + 1), quint16(header.indexOf(PersonFields::mobileColumn())), QStringLiteral("13800000000")});
        if (!hireDates.isEmpty())
            cells.append({quint32(row + 1), quint16(header.size() - 1), hireDates.at(row)});
    }
    return SheetTable(XlsSheet(QStringLiteral("员工"), cells));
}

} // namespace ImportSheets
