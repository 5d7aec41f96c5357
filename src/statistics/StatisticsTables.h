#pragma once

#include "Breakdown.h"

#include "spreadsheets/TableWriter.h"

#include <QStringList>

// The tables the statistics page shows and the export writes, row by row, so both say the same.
namespace StatisticsTables {

// The category, 人数, 占比.
QStringList header(Breakdown kind);
// One row per category: its label, its count, its share of the staff counted.
QList<QStringList> rows(const BreakdownTable &table);

// 月份, 入职, 离职, 期末人数, 离职率.
QStringList monthlyHeader();
// The twelve months, then the year ("全年").
QList<QStringList> monthlyRows(const MonthlyTable &table);

// Every table of the result, a worksheet each in an .xlsx workbook, one after another in a CSV
// file (by the path's suffix). Counts are number cells. Raises AppError when the file cannot be
// written; the file named is then as it was.
void write(const QString &path, const StatisticsResult &result);

} // namespace StatisticsTables
