/*
 * Turns BreakdownTable and MonthlyTable into a header and rows of text, the form used both for
 * display and for export. write wraps each table as a TableSheet and hands all of them to
 * TableWriter in a single call. Counts stay text inside the rows, and rowsOf turns them back into
 * numbers only for the columns it is given.
 */
#include "StatisticsTables.h"

#include <memory>

namespace StatisticsTables {

namespace {

QString monthLabel(int month)
{
    // The month number followed by 月, so 3 becomes "3月".
    return QStringLiteral("%1月").arg(month);
}

QString yearLabel()
{
    return QStringLiteral("全年");
}

QList<TableColumn> columnsOf(const QStringList &names)
{
    QList<TableColumn> columns;
    for (const QString &name : names)
        columns.append({name, false});
    return columns;
}

// Serves the rows one by one; a column whose cells are counts goes out as numbers.
NextTableRow rowsOf(QList<QStringList> rows, QList<int> numberColumns)
{
    // The lambda is not mutable, so its position cannot be a plain captured integer. Keeping it
    // behind a shared pointer lets each call advance it, and every copy of the function shares the
    // one position.
    auto next = std::make_shared<qsizetype>(0);
    return [rows = std::move(rows), numberColumns = std::move(numberColumns), next](TableRow &row) {
        if (*next >= rows.size())
            return false;
        const QStringList &texts = rows.at((*next)++);
        for (int c = 0; c < texts.size(); ++c) {
            if (numberColumns.contains(c))
                row.append(texts.at(c).toDouble());
            else
                row.append(texts.at(c));
        }
        return true;
    };
}

} // namespace

QStringList header(Breakdown kind)
{
    return {Breakdowns::title(kind), QStringLiteral("人数"), QStringLiteral("占比")};
}

QList<QStringList> rows(const BreakdownTable &table)
{
    QList<QStringList> rows;
    for (const StatisticsCategory &category : table.categories)
        rows.append({category.label, QString::number(category.count), Breakdowns::share(category.count, table.total)});
    return rows;
}

QStringList monthlyHeader()
{
    return {QStringLiteral("月份"), QStringLiteral("入职"), QStringLiteral("离职"), QStringLiteral("期末人数"),
            QStringLiteral("离职率")};
}

QList<QStringList> monthlyRows(const MonthlyTable &table)
{
    QList<QStringList> rows;
    for (const MonthFigures &month : table.months)
        rows.append({monthLabel(month.month), QString::number(month.joiners), QString::number(month.leavers),
                     QString::number(month.headcountAtEnd), Breakdowns::rate(month.turnover)});
    // When there are no months, the year row's closing count falls back to the headcount at the
    // start.
    const int atEnd = table.months.isEmpty() ? table.headcountAtStart : table.months.last().headcountAtEnd;
    rows.append({yearLabel(), QString::number(table.joiners), QString::number(table.leavers), QString::number(atEnd),
                 Breakdowns::rate(table.turnover)});
    return rows;
}

void write(const QString &path, const StatisticsResult &result)
{
    QList<TableSheet> sheets;
    for (const BreakdownTable &table : result.breakdowns)
        sheets.append({Breakdowns::title(table.kind), columnsOf(header(table.kind)), rowsOf(rows(table), {1})});
    sheets.append({QStringLiteral("%1（%2年）").arg(Breakdowns::monthlyTitle()).arg(result.monthly.year),
                   columnsOf(monthlyHeader()), rowsOf(monthlyRows(result.monthly), {1, 2, 3})});
    TableWriter::writeSheets(path, sheets);
}

} // namespace StatisticsTables
