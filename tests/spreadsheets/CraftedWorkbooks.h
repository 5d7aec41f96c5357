#pragma once

#include <QByteArray>

// Workbook streams built record by record, for what xlwt cannot write: formulas with cached
// results, shared strings whose characters change width across CONTINUE records, rich-text and
// phonetic data, an Excel 5.0/95 workbook in code page 936, and damaged workbooks.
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

} // namespace CraftedWorkbooks
