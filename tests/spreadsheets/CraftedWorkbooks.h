#pragma once

#include <QByteArray>

// Workbook streams built record by record, for what xlwt cannot write: formulas with cached
// results, shared strings whose characters change width across CONTINUE records, rich-text and
// phonetic data, Excel 5.0/95 workbooks in code page 936 and in Mac code pages, Excel 2.x-4.0
// worksheets, the slips of other writers, and damaged workbooks.
namespace CraftedWorkbooks {

// Excel 97-2003. Worksheets "单元格" and "第二页", with a chart sheet "图表" between them.
QByteArray biff8Cells();
// Excel 5.0/95 ("Book" stream), code page 936. One worksheet "工作表一".
QByteArray biff5Gbk();
// Excel 5.0/95, code page 936: a formula whose cached text result is Chinese.
QByteArray biff5GbkFormulaString();

// The shared string table of biff8Cells(), split over CONTINUE records; its strings are listed
// in the comments of the .cpp.
QByteArray sharedStringTable(quint32 declaredCount);

// Excel 5.0/95 in the code page given, with the sheet's name and the text of A1 as bytes in it.
QByteArray biff5InCodePage(quint16 codePage, const QByteArray &sheetName, const QByteArray &text);

// One worksheet whose A1 holds `value` in the format of a FORMAT record as some writers leave it:
// `formatText` stands for its text, count included, which may declare more than it holds.
// Version 0x0600 writes Excel 97-2003, 0x0500 Excel 5.0/95.
QByteArray withFormatText(quint16 version, const QByteArray &formatText, double value);

// Excel 97-2003 whose shared string table declares `declaredCount` strings and holds the seven of
// sharedStringTable(): row 0 shows them, and A2 refers to string `missingIndex`, past them.
QByteArray withSharedStringsDeclared(quint32 declaredCount, quint32 missingIndex);

// Excel 2.x-4.0 worksheet files, bare record streams. Excel 2.x with XF records, IXFE, integers,
// Boolean and error cells and formula results; Excel 2.0 without XF records, whose cells name
// their format; Excel 3.0 with RK numbers and a Chinese date format; Excel 4.0 in the 1904 date
// system. Chinese text is in code page 936. Their cells are listed in the comments of the .cpp.
QByteArray biff2Worksheet();
QByteArray biff2WorksheetWithoutXfs();
QByteArray biff3Worksheet();
QByteArray biff4Worksheet();
// A file of those versions that holds no worksheet: kind 0x0100 is an Excel 4.0 workbook, 0x0020 a chart.
QByteArray oldFileOfKind(quint16 bofType, quint16 kind);

} // namespace CraftedWorkbooks
