/*
 * Reads the first worksheet of a roster for import and works out where its header and its data
 * lie. The constructor searches a few rows for a header of one or two rows and maps the header's
 * names to import columns. That map is flagged for confirmation unless it matches exactly. Each
 * map applied, found or remembered, goes through useMap, which fits it to the sheet's width and
 * recomputes where the data ends (a total row or a row holding only a serial number). nameAt,
 * summary and preview then read the data rows through that map.
 */
#include "RosterSheet.h"

#include "ColumnMapStore.h"
#include "ImportColumnNames.h"
#include "data/AppError.h"
#include "data/PersonFields.h"
#include "data/TextHelpers.h"

#include <QSet>

#include <algorithm>
#include <climits>

namespace {

// How many rows, from the first one with text, may stand above the header.
constexpr int kRowsSearched = 10;

QString nameColumn()
{
    return PersonFields::nameColumn();
}

// The import columns the row's cells name, each once.
QSet<QString> importColumnsIn(const XlsSheet &sheet, int row)
{
    QSet<QString> columns;
    // Cells whose text names no import column give an empty name and are skipped; the set counts a
    // repeated name once, so 姓名, 姓名, 性别 make only two columns.
    for (const XlsSheet::Cell &cell : sheet.rowCells(row)) {
        const QString column = ImportColumnNames::columnNamed(cell.text);
        if (!column.isEmpty())
            columns.insert(column);
    }
    return columns;
}

bool isHeader(const XlsSheet &sheet, int row)
{
    const QSet<QString> columns = importColumnsIn(sheet, row);
    // The name column plus at least two other distinct import columns: 姓名, 性别, 联系方式 qualify, 姓名
    // and 性别 alone do not.
    return columns.contains(nameColumn()) && columns.size() >= 3;
}

// A row under the header that names import columns too, and has nothing under the header's
// 姓名 (a cell merged down over both rows): the header's second row.
bool isLowerHeader(const XlsSheet &sheet, int header, int row)
{
    // A row past the sheet's end, or one naming no import column, cannot be the header's second
    // row.
    if (row >= sheet.rowCount() || importColumnsIn(sheet, row).isEmpty())
        return false;
    for (const XlsSheet::Cell &cell : sheet.rowCells(header)) {
        if (ImportColumnNames::columnNamed(cell.text) == nameColumn())
            return sheet.text(row, cell.column).isEmpty();
    }
    return false;
}

// A row above the header with group names over it: two cells at least, one of them over a column
// the header leaves empty (a cell merged down over both rows). A title has one cell.
bool isUpperHeader(const XlsSheet &sheet, int header, int row)
{
    const std::span<const XlsSheet::Cell> cells = sheet.rowCells(row);
    // Requiring two cells keeps a one-cell title above the header from being joined to it.
    return cells.size() >= 2 && std::any_of(cells.begin(), cells.end(), [&](const XlsSheet::Cell &cell) {
               return sheet.text(header, cell.column).isEmpty();
           });
}

bool isTotal(const QString &name)
{
    return name == u"合计" || name == u"总计" || name == u"小计";
}

bool isNumber(const QString &text)
{
    // The trimmed text must parse whole as a number: " 12 " counts, "12a" does not.
    bool ok = false;
    Text::trimmed(text).toDouble(&ok);
    return ok;
}

} // namespace

RosterSheet RosterSheet::read(const QString &path)
{
    return RosterSheet(SheetTable::ofFirstSheet(path));
}

RosterSheet::RosterSheet(SheetTable sheet) : m_table(std::move(sheet))
{
    findHeader();
    // Without a header the sheet keeps only m_headerProblem; no column count, map or data end is
    // set.
    if (!hasHeader())
        return;
    m_columnCount = int(headerNames().size());
    const QList<XlsSheet::Cell> &cells = m_table.sheet().cells();
    // Cells lie row by row: the data rows' cells are the ones after the header's.
    const auto data = std::upper_bound(cells.cbegin(), cells.cend(), m_table.headerRow(),
                                       [](int row, const XlsSheet::Cell &cell) { return row < int(cell.row); });
    for (auto cell = data; cell != cells.cend(); ++cell)
        m_columnCount = std::max(m_columnCount, cell->column + 1);

    ImportColumnMap found = ImportColumnMap::ofHeader(headerNames());
    m_needsConfirmation = !found.matchesExactly(headerNames());
    useMap(found);
}

void RosterSheet::findHeader()
{
    const XlsSheet &sheet = m_table.sheet();
    if (sheet.rowCount() == 0) {
        m_headerProblem = QStringLiteral("工作表“%1”是空的，没有标题行。").arg(sheet.name());
        return;
    }
    const int first = m_table.headerTop();
    // Searches from headerTop for kRowsSearched rows, cut at the sheet's end: first 2 and 8 rows
    // give rows 2 to 7; first 2 and 30 rows give rows 2 to 11.
    const int last = std::min(first + kRowsSearched, sheet.rowCount()) - 1;
    for (int row = first; row <= last; ++row) {
        if (!isHeader(sheet, row))
            continue;
        // The row below is tried first; a group row above is tried only when it lies within the
        // searched range. The row placed second becomes headerRow, which the data rows follow.
        if (isLowerHeader(sheet, row, row + 1))
            m_table.placeHeader(row, row + 1);
        else if (row > first && isUpperHeader(sheet, row, row - 1))
            m_table.placeHeader(row - 1, row);
        else
            m_table.placeHeader(row, row);
        return;
    }
    m_headerProblem = QStringLiteral("第%1行到第%2行中没有找到标题行。标题行须含“姓名”和至少两个其他列名"
                                     "（如“性别”“身份证号码”“联系方式”），且在表中前%3行之内。")
                          .arg(first + 1)
                          .arg(last + 1)
                          .arg(kRowsSearched);
}

void RosterSheet::useMap(const ImportColumnMap &map)
{
    m_map = map;
    // Fitting to m_columnCount covers data columns beyond the header; the data end is recomputed
    // because the name column may have moved.
    m_map.fitTo(m_columnCount);
    m_table.answerColumnsAs(m_map.targets());
    findDataEnd();
}

void RosterSheet::useRememberedMap(Database &database)
{
    // A map that already matches exactly is kept; otherwise one remembered for the same header
    // names and column count replaces the found one.
    if (!m_needsConfirmation)
        return;
    if (const std::optional<ImportColumnMap> kept = ColumnMapStore(database).find(headerNames(), m_columnCount))
        useMap(*kept);
}

void RosterSheet::findDataEnd()
{
    // Cleared first so that an end found under an earlier map does not remain; INT_MAX leaves
    // every row as data until an end is found.
    m_table.endDataAt(INT_MAX);
    m_dataEndRow = -1;
    m_dataEndName.clear();
    const XlsSheet &sheet = m_table.sheet();
    const int nameAt = m_map.columnOf(nameColumn());
    int serialAt = -1;
    // The loop stops at the first header column whose normalized name is 序号.
    for (int column = 0; column < headerNames().size() && serialAt < 0; ++column) {
        if (ImportColumnNames::normalized(headerNames().at(column)) == u"序号")
            serialAt = column;
    }
    for (int row = 0; row < m_table.rowCount(); ++row) {
        // Data row 0 is the sheet row just below the header: header row 3 makes it sheet row 4.
        const int sheetRow = m_table.headerRow() + 1 + row;
        const QString name = ImportColumnNames::normalized(sheet.text(sheetRow, nameAt));
        bool ends = isTotal(name);
        if (!ends && name.isEmpty() && serialAt >= 0) {
            const std::span<const XlsSheet::Cell> cells = sheet.rowCells(sheetRow);
            // An empty name ends the data only when the row's single cell is a number in the
            // serial column, such as a lone "25" below the last employee.
            ends = cells.size() == 1 && cells.front().column == serialAt && isNumber(cells.front().text);
        }
        if (ends) {
            m_dataEndRow = sheetRow;
            // The name stays empty for a serial-only end, which is how summary chooses its
            // wording.
            m_dataEndName = name;
            m_table.endDataAt(sheetRow);
            return;
        }
    }
}

QString RosterSheet::nameAt(int row) const
{
    const int nameAt = m_map.columnOf(nameColumn());
    // An unreadable cell counts here as an empty name, so rowsToImport and preview leave its row
    // out.
    try {
        return Text::trimmed(m_table.textAt(row, nameAt));
    } catch (const AppError &) {
        // The import refuses the cell where it reads it, naming its row and column.
        return QString();
    }
}

QStringList RosterSheet::samples(int column, int count) const
{
    QStringList found;
    for (int row = 0; row < m_table.rowCount() && found.size() < count; ++row) {
        QString text;
        try {
            text = Text::trimmed(m_table.textAt(row, column));
        } catch (const AppError &) {
            continue;
        }
        if (!text.isEmpty())
            found.append(text);
    }
    return found;
}

QStringList RosterSheet::leftOutColumns() const
{
    QStringList names;
    for (int column = 0; column < headerNames().size(); ++column) {
        const QString name = headerNames().at(column).simplified();
        // Blank header names are not listed; a named column is listed when the map gives it no
        // target.
        if (!name.isEmpty() && m_map.target(column).isEmpty())
            names.append(name);
    }
    return names;
}

int RosterSheet::rowsToImport() const
{
    int rows = 0;
    for (int row = 0; row < m_table.rowCount(); ++row) {
        if (!nameAt(row).isEmpty())
            ++rows;
    }
    return rows;
}

QString RosterSheet::summary() const
{
    // Rows are shown counted from 1; a two-row header names both rows.
    QString text = m_table.headerTop() == m_table.headerRow()
        ? QStringLiteral("第%1行为标题行").arg(m_table.headerRow() + 1)
        : QStringLiteral("第%1、%2行为标题行").arg(m_table.headerTop() + 1).arg(m_table.headerRow() + 1);
    text += QStringLiteral("，将导入%1行").arg(rowsToImport());
    const QStringList leftOut = leftOutColumns();
    if (!leftOut.isEmpty())
        text += QStringLiteral("；不导入的列：") + leftOut.join(QStringLiteral("、"));
    if (m_dataEndRow >= 0) {
        text += m_dataEndName.isEmpty()
            ? QStringLiteral("；第%1行只有序号，此行及以下不导入").arg(m_dataEndRow + 1)
            : QStringLiteral("；第%1行为“%2”，此行及以下不导入").arg(m_dataEndRow + 1).arg(m_dataEndName);
    }
    return text;
}

DbRows RosterSheet::preview() const
{
    QStringList columns{QStringLiteral("行")};
    QList<int> positions;
    // Preview columns follow importColumns() order and include only those the map places, after
    // the row column.
    for (const QString &column : ImportColumnNames::importColumns()) {
        const int position = m_map.columnOf(column);
        if (position < 0)
            continue;
        columns.append(column);
        positions.append(position);
    }
    DbRows rows(columns);
    for (int row = 0; row < m_table.rowCount(); ++row) {
        const QString name = nameAt(row);
        if (name.isEmpty())
            continue;
        QVector<QVariant> values;
        values.reserve(columns.size());
        // The sheet row counted from 1: header row 3 and data row 0 give 5.
        values.append(m_table.headerRow() + 2 + row);
        for (const int position : positions) {
            if (m_map.target(position) == nameColumn()) {
                // The name column reuses the trimmed name from nameAt instead of reading the cell
                // again.
                values.append(name);
                continue;
            }
            try {
                values.append(m_table.textAt(row, position));
            } catch (const AppError &) {
                // An unreadable cell shows a placeholder, so one bad cell does not stop the
                // preview.
                values.append(QStringLiteral("（无法读取）"));
            }
        }
        rows.append(std::move(values));
    }
    return rows;
}
