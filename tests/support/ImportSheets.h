#pragma once

#include "spreadsheets/SheetTable.h"

#include <QStringList>

namespace ImportSheets {

// A sheet with the import's header (and the column 入职日期 when hire dates are given) and one
// row per name, each with the same valid mobile number and the hire date at its place.
SheetTable ofNames(const QStringList &names, const QStringList &hireDates = {});

} // namespace ImportSheets
