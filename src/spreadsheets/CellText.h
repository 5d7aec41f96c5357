#pragma once

#include <QString>

// Which day an Excel date serial counts from: the workbook's DATEMODE record.
enum class DateSystem
{
    From1900,
    From1904
};

// The text a user sees for a cell's value. The rules match the python3-xlrd dump the tests
// compare against (tests/import/xlrd_dump.py).
namespace CellText {

// A whole number below 1e16 as its digits, so an 11-digit mobile number stored as a number reads
// "13800138000"; any other number in its shortest round-trip form, written as Python's repr.
QString number(double value);

// yyyy-mm-dd of the day the serial falls on after rounding to the second (a date-time shows its
// date only). A serial that names no calendar day shows as number(): zero, negative values,
// pure times (below 1), year 10000 and later, and in the 1900 system the serials below 61, which
// Excel counts with its fictitious 1900-02-29.
QString date(double serial, DateSystem system);

QString boolean(bool value);

// The error text Excel shows, such as "#N/A" or "#DIV/0!"; an unknown code as "#ERR" and its number.
QString error(quint8 code);

} // namespace CellText
