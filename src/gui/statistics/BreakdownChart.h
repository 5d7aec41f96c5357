#pragma once

#include "statistics/Breakdown.h"

#include <functional>

class QChart;

// The chart beside each statistics table: a pie where a few shares make the whole (sex,
// political status, education), bars where there are many categories or an order (departments,
// ethnicity, age and service bands, positions), and joiners beside leavers for the months.
namespace BreakdownChart {

// `chosen` is told the index of the category whose slice or bar was clicked.
QChart *make(const BreakdownTable &table, const std::function<void(int)> &chosen = {});
QChart *makeMonthly(const MonthlyTable &table, const std::function<void(int)> &chosen = {});

bool isPie(Breakdown kind);

} // namespace BreakdownChart
