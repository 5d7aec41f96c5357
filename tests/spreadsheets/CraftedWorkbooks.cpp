/*
 * Builds crafted BIFF streams for spreadsheet reader tests, from Excel 2.x through 97-2003. Excel
 * 5.0/95 and 97-2003 workbooks are assembled with BiffTestWorkbook, which supplies BOF, BOUNDSHEET
 * offsets and EOF records. Excel 2.x-4.0 worksheets are bare record lists that oldWorksheet wraps
 * in oldFileOfKind's BOF and a fresh EOF. Local helpers encode RK numbers, non-numeric formula
 * results, GBK text and strings with a plain byte count. Most record type constants come from
 * BiffType; the two blank-cell types are defined here.
 */
#include "CraftedWorkbooks.h"

#include "BiffTestWorkbook.h"
#include "spreadsheets/BiffRecord.h"

#include <QStringEncoder>

namespace CraftedWorkbooks {

namespace {

// The record types the reader knows come from the reader; the rest it passes over.
using namespace BiffType;
constexpr quint16 Blank = 0x0201;
constexpr quint16 MulBlank = 0x00BE;

QByteArray rkInteger(qint32 value, bool hundredths = false)
{
    // An RK integer is the value shifted left two bits, with bit 1 marking an integer and bit 0
    // marking a division by 100. So 1234 gives 0x1352, and 12345 in hundredths gives 49383, which
    // stands for 123.45. The cast keeps the two's complement bits, so -5 gives 0xFFFFFFEE.
    return Biff::u32(quint32(value) << 2 | 0x02 | (hundredths ? 0x01 : 0x00));
}

QByteArray rkFloat(double value, bool hundredths = false)
{
    const QByteArray bits = Biff::f64(value);
    // Keeps only the high 32 bits of the double, so only values whose low word is zero, such as
    // 0.5 (0x3FE00000) and 1.5 (0x3FF80000), survive. The two low bits are cleared for the flags.
    // With bit 1 clear the value is a float, and 1.5 in hundredths stands for 0.015.
    quint32 high = quint32(quint8(bits[4])) | quint32(quint8(bits[5])) << 8 | quint32(quint8(bits[6])) << 16
        | quint32(quint8(bits[7])) << 24;
    return Biff::u32((high & ~0x03u) | (hundredths ? 0x01 : 0x00));
}

QByteArray specialResult(quint8 kind, quint8 value = 0)
{
    // Fills the same 8 bytes as f64, so formula() accepts either. The first byte is the kind (0
    // for a string in a following STRING record, 1 for a Boolean, 2 for an error), and the third
    // byte is the value; the result ends with 0xFFFF.
    return Biff::u8(kind) + Biff::u8(0) + Biff::u8(value) + QByteArray(3, '\0') + Biff::u16(0xFFFF);
}

QByteArray gbk(const QString &text)
{
    // Produces code page 936 bytes for text in records that predate Unicode.
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QByteArray byteString(const QByteArray &bytes, int countBytes)
{
    using namespace Biff;
    // Unlike string8, there is no option byte, and the count is in bytes. gbk("姓名") is 4 bytes, so
    // its count is 4.
    return (countBytes == 1 ? u8(quint8(bytes.size())) : u16(quint16(bytes.size()))) + bytes;
}

// An Excel 2.x cell's place and its three attribute bytes: the XF index, and the format itself
// for a file without XF records.
QByteArray biff2Cell(quint16 row, quint16 column, quint8 xf, quint8 format = 0)
{
    using namespace Biff;
    return u16(row) + u16(column) + u8(xf) + u8(format) + u8(0);
}

QByteArray oldWorksheet(quint16 bofType, const QByteArray &records)
{
    // chopped(4) removes oldFileOfKind's empty EOF record (its 4-byte header), so the records fall
    // between the worksheet BOF and a new EOF.
    return oldFileOfKind(bofType, 0x0010).chopped(4) + records + Biff::record(Eof, {});
}

} // namespace

QByteArray sharedStringTable(quint32 declaredCount)
{
    using namespace Biff;
    // 0 "普通"      two-byte characters
    // 1 "中文ABC"   two-byte "中文", then a CONTINUE whose option byte switches to one-byte "ABC"
    // 2 "ABC中文"   one-byte "ABC", then a CONTINUE switching to two-byte "中文"
    // 3 "Rich红"    rich text; its second formatting run lies in the next CONTINUE
    // 4 "東京"      with phonetic data that straddles a CONTINUE
    // 5 "after"     read correctly only if everything before was skipped exactly
    // 6 ""          an empty string
    QByteArray part1 = u32(7) + u32(declaredCount);
    // The count is followed by the option byte; option 1 means two-byte characters.
    part1 += u16(2) + u8(1) + characters(QStringLiteral("普通"), true);
    // String 1 declares 5 characters, but only two fit before the record ends. The other three
    // follow in part2 after its own option byte.
    part1 += u16(5) + u8(1) + characters(QStringLiteral("中文"), true);
    // A CONTINUE record starts with a fresh option byte when a string continues across it. Here 0
    // switches to one-byte characters. Part3 likewise opens with 1 to finish string 2 in two-byte
    // characters.
    QByteArray part2 = u8(0) + characters(QStringLiteral("ABC"), false);
    part2 += u16(5) + u8(0) + characters(QStringLiteral("ABC"), false);
    QByteArray part3 = u8(1) + characters(QStringLiteral("中文"), true);
    // Option 0x09 is two-byte characters plus rich text, followed by a run count of 2. Each run is
    // 4 bytes (character index, font). Only the first run (0, 1) fits here; the second (4, 2)
    // opens part4.
    part3 += u16(5) + u8(0x09) + u16(2) + characters(QStringLiteral("Rich红"), true) + u16(0) + u16(1);
    QByteArray part4 = u16(4) + u16(2);
    // Option 0x05 is two-byte characters plus phonetic data, and u32(12) is that data's size. Five
    // of the 12 bytes are here, and the remaining 7 open part5.
    part4 += u16(2) + u8(0x05) + u32(12) + characters(QStringLiteral("東京"), true) + QByteArray(5, '\x11');
    QByteArray part5 = QByteArray(7, '\x22');
    part5 += u16(5) + u8(0) + characters(QStringLiteral("after"), false);
    // The empty string is still written as a count of 0 and an option byte.
    part5 += u16(0) + u8(0);
    // The CONTINUE boundaries are exactly where the part splits above fall, so each string's cut
    // point is fixed by these records.
    return record(Sst, part1) + record(Continue, part2) + record(Continue, part3) + record(Continue, part4)
        + record(Continue, part5);
}

QByteArray biff8Cells()
{
    using namespace Biff;
    BiffTestWorkbook book;
    book.addGlobal(CodePage, u16(1200));
    book.addGlobal(DateMode, u16(0));
    book.addGlobal(Format, u16(164) + string8(QStringLiteral("yyyy/mm/dd"), 2));
    book.addGlobal(Format, u16(165) + string8(QStringLiteral("0.00\"年\""), 2));
    // XF 0 exists from construction, so these XFs get indices 1 to 6. Formats 14, 2, 31 and 200
    // have no FORMAT record here; 164 and 165 do.
    const quint16 customDate = quint16(book.addXf(164));
    const quint16 builtInDate = quint16(book.addXf(14));
    const quint16 customNumber = quint16(book.addXf(165));
    const quint16 builtInNumber = quint16(book.addXf(2));
    const quint16 chineseDate = quint16(book.addXf(31));
    const quint16 unknownFormat = quint16(book.addXf(200));
    // The declared count of 7 matches the strings actually stored.
    book.addGlobalBytes(sharedStringTable(7));

    // Sheets get indices 0, 1 and 2 in the order added, with the chart (kind 2) in the middle.
    const int cells = book.addSheet(QStringLiteral("单元格"));
    const int chart = book.addSheet(QStringLiteral("图表"), 2);
    const int second = book.addSheet(QStringLiteral("第二页"));

    // Row 0: shared strings.
    for (quint16 i = 0; i < 7; ++i)
        book.addRecord(cells, LabelSst, cell(0, i) + u32(i));
    // Row 1: numbers, plain and with date formats.
    const struct
    {
        quint16 xf;
        double value;
    } numbers[] = {
        {0, 3.5},
        {customDate, 39510},
        {builtInDate, 39510.75},
        {customNumber, 39510},
        {builtInNumber, 0.1},
        {chineseDate, 39510},
        {unknownFormat, 39510.5},
        {0, 13800138000.0},
        {0, -7},
        {0, 1e-5},
    };
    // Incrementing the column per entry puts the ten values in columns 0 to 9 of row 1.
    quint16 column = 0;
    for (const auto &number : numbers)
        book.addRecord(cells, Number, cell(1, column++, number.xf) + f64(number.value));
    // Row 2: RK in its four forms.
    book.addRecord(cells, Rk, cell(2, 0) + rkInteger(1234));
    // 12345 in hundredths is read back as 123.45, and 1.5 in hundredths below as 0.015.
    book.addRecord(cells, Rk, cell(2, 1) + rkInteger(12345, true));
    book.addRecord(cells, Rk, cell(2, 2) + rkFloat(0.5));
    book.addRecord(cells, Rk, cell(2, 3) + rkInteger(-5));
    book.addRecord(cells, Rk, cell(2, 4) + rkFloat(1.5, true));
    book.addRecord(cells, Rk, cell(2, 5, builtInDate) + rkInteger(39510));
    // Row 3: MULRK over columns 1 to 3.
    book.addRecord(cells, MulRk,
                   u16(3) + u16(1) + u16(0) + rkInteger(1) + u16(builtInDate) + rkInteger(39511) + u16(0)
                       + rkInteger(100, true) + u16(3));
    // Row 4: booleans and errors.
    const struct
    {
        quint8 value;
        quint8 isError;
    } boolErrs[] = {{1, 0}, {0, 0}, {0x17, 1}, {0x2A, 1}, {0x07, 1}};
    // The column is reset so the Boolean and error cells start at column 0 of row 4.
    column = 0;
    for (const auto &boolErr : boolErrs)
        book.addRecord(cells, BoolErr, cell(4, column++) + u8(boolErr.value) + u8(boolErr.isError));
    // Row 5: inline strings.
    book.addRecord(cells, Label, cell(5, 0) + string8(QStringLiteral("label"), 2));
    book.addRecord(cells, Label, cell(5, 1) + string8(QStringLiteral("标签"), 2));
    // The string is followed by a run count of 1 and one 4-byte run: character 0, font 0.
    book.addRecord(cells, RString, cell(5, 2) + string8(QStringLiteral("富文本"), 2) + u16(1) + u16(0) + u16(0));
    // Row 6: formulas with every kind of cached result.
    book.addRecord(cells, Formula, formula(6, 0, 0, f64(3.5)));
    book.addRecord(cells, Formula, formula(6, 1, builtInDate, f64(39510)));
    book.addRecord(cells, Formula, formula(6, 2, 0, specialResult(0)));
    // A string result carries no text in the FORMULA record itself; the text comes in the STRING
    // record that follows.
    book.addRecord(cells, String, string8(QStringLiteral("公式结果"), 2));
    book.addRecord(cells, Formula, formula(6, 3, 0, specialResult(0)));
    // A shared-formula record covering row 6, column 3 comes between the FORMULA and its STRING,
    // so the text does not directly follow its formula.
    book.addRecord(cells, SharedFormula, u16(6) + u16(6) + u8(3) + u8(3) + u8(0) + u8(1) + u16(3) + u8(0x1E) + u16(3));
    book.addRecord(cells, String, string8(QStringLiteral("shared"), 2));
    book.addRecord(cells, Formula, formula(6, 4, 0, specialResult(1, 1)));
    book.addRecord(cells, Formula, formula(6, 5, 0, specialResult(1, 0)));
    book.addRecord(cells, Formula, formula(6, 6, 0, specialResult(2, 0x07)));
    book.addRecord(cells, Formula, formula(6, 7, 0, specialResult(3)));
    book.addRecord(cells, Formula, formula(6, 8, 0, specialResult(0)));
    // Two records are needed, so they are added as raw bytes. The STRING declares 9000 characters
    // but holds 8000 one-byte ones. Its CONTINUE switches to two-byte characters (option 1) for
    // the last 1000.
    book.addBytes(cells,
                  record(String, u16(9000) + u8(0) + QByteArray(8000, 'x'))
                      + record(Continue, u8(1) + characters(QString(1000, QChar(0x4E2D)), true)));
    // Row 7: formatted but empty cells.
    book.addRecord(cells, Blank, cell(7, 0));
    // The MULBLANK covers row 7, columns 1 to 3, each with XF 0; the last field is the final
    // column.
    book.addRecord(cells, MulBlank, u16(7) + u16(1) + u16(0) + u16(0) + u16(0) + u16(3));
    // An embedded chart: its records are not cells of the sheet.
    book.addRecord(cells, Bof, u16(0x0600) + u16(0x0020) + u16(0) + u16(0) + u32(0) + u32(0));
    book.addRecord(cells, Number, cell(8, 0) + f64(99));
    book.addRecord(cells, Eof, {});
    // Row 9: date serials at the edges of the calendar.
    const double serials[] = {60, 61, 0, -1, 0.5, 2958465.9999999, 39510.999999, 2958465, 1};
    column = 0;
    for (double serial : serials)
        book.addRecord(cells, Number, cell(9, column++, customDate) + f64(serial));

    // The chart sheet and the second worksheet each get a single cell.
    book.addRecord(chart, Number, cell(0, 0) + f64(1));
    book.addRecord(second, Label, cell(0, 0) + string8(QStringLiteral("second"), 2));
    return book.stream();
}

QByteArray biff5Gbk()
{
    using namespace Biff;
    // Version 0x0500 gives 16-byte XFs and an 8-byte BOF payload. Its strings are plain byte
    // strings without an option byte.
    BiffTestWorkbook book(0x0500);
    book.addGlobal(CodePage, u16(936));
    book.addGlobal(Format, u16(164) + byteString("yyyy-mm-dd", 1));
    const quint16 date = quint16(book.addXf(164));
    // addSheetWithNameBytes is used because addSheet would write string8, which has an option byte
    // that Excel 5.0/95 names lack.
    const int sheet = book.addSheetWithNameBytes(byteString(gbk(QStringLiteral("工作表一")), 1));
    book.addRecord(sheet, Label, cell(0, 0) + byteString(gbk(QStringLiteral("姓名")), 2));
    book.addRecord(sheet, Label, cell(0, 1) + byteString(gbk(QStringLiteral("出生日期")), 2));
    book.addRecord(sheet, Label, cell(1, 0) + byteString(gbk(QStringLiteral("张三")), 2));
    book.addRecord(sheet, Number, cell(1, 1, date) + f64(31109));
    // In this version a rich-text run list is a one-byte count followed by runs of one-byte
    // character and font fields.
    book.addRecord(sheet, RString, cell(2, 0) + byteString(gbk(QStringLiteral("李四")), 2) + u8(1) + u8(0) + u8(0));
    book.addRecord(sheet, Formula, formula(2, 1, 0, specialResult(0)));
    // The text result's STRING record uses a 2-byte count and no option byte.
    book.addRecord(sheet, String, byteString("text result", 2));
    book.addRecord(sheet, Rk, cell(3, 0) + rkInteger(42));
    return book.stream();
}

QByteArray biff5GbkFormulaString()
{
    using namespace Biff;
    BiffTestWorkbook book(0x0500);
    book.addGlobal(CodePage, u16(936));
    const int sheet = book.addSheet(QStringLiteral("Sheet1"));
    book.addRecord(sheet, Formula, formula(0, 0, 0, specialResult(0)));
    book.addRecord(sheet, String, byteString(gbk(QStringLiteral("公式文字")), 2));
    return book.stream();
}

QByteArray biff5InCodePage(quint16 codePage, const QByteArray &sheetName, const QByteArray &text)
{
    using namespace Biff;
    BiffTestWorkbook book(0x0500);
    book.addGlobal(CodePage, u16(codePage));
    const int sheet = book.addSheetWithNameBytes(byteString(sheetName, 1));
    // The text and sheet name are stored as given, so callers pass bytes already in codePage.
    book.addRecord(sheet, Label, cell(0, 0) + byteString(text, 2));
    return book.stream();
}

QByteArray withFormatText(quint16 version, const QByteArray &formatText, double value)
{
    using namespace Biff;
    BiffTestWorkbook book(version);
    // formatText follows the format key as is, so the caller controls its count and option byte.
    // The count may claim more characters than are present.
    book.addGlobal(Format, u16(164) + formatText);
    const quint16 xf = quint16(book.addXf(164));
    // Version 0x0600 names use string8; the other version uses a byte string with a 1-byte count.
    const int sheet = version == 0x0600 ? book.addSheet(QStringLiteral("Sheet1"))
                                        : book.addSheetWithNameBytes(byteString("Sheet1", 1));
    book.addRecord(sheet, Number, cell(0, 0, xf) + f64(value));
    return book.stream();
}

QByteArray withSharedStringsDeclared(quint32 declaredCount, quint32 missingIndex)
{
    using namespace Biff;
    BiffTestWorkbook book;
    book.addGlobalBytes(sharedStringTable(declaredCount));
    const int sheet = book.addSheet(QStringLiteral("Sheet1"));
    for (quint16 i = 0; i < 7; ++i)
        book.addRecord(sheet, LabelSst, cell(0, i) + u32(i));
    // missingIndex lies past the seven stored strings, and the LABEL after it shows whether later
    // cells are still read.
    book.addRecord(sheet, LabelSst, cell(1, 0) + u32(missingIndex));
    book.addRecord(sheet, Label, cell(1, 1) + string8(QStringLiteral("after"), 2));
    return book.stream();
}

QByteArray biff2Worksheet()
{
    using namespace Biff;
    // Row 0  "姓名" "出生日期" "人数"
    // Row 1  "张三" 1985-03-03 (date XF) 42 (INTEGER)
    // Row 2  "李四" 2000-02-29 (XF 63, the date XF named by IXFE) 3.5 (format "0.00")
    // Row 3  TRUE, #DIV/0!, formula results 7, "text" (in a STRING record), FALSE, 1985-03-03
    QByteArray records = record(CodePage, u16(936));
    // The format records are numbered by their order: 0 General, 1 "0.00", 2 the date.
    for (const char *format : {"General", "0.00", "yyyy-mm-dd"})
        records += record(Format2, byteString(format, 1));
    // XF 0 general, XF 1 the date, XF 2 "0.00": font, reserved, format, alignment.
    for (const quint8 format : {0, 2, 1})
        records += record(Xf2, u8(0) + u8(0) + u8(format) + u8(0));
    const auto label = [](quint16 row, quint16 column, const QString &text) {
        // Every label uses XF 0 and GBK text with a 1-byte count.
        return record(Label2, biff2Cell(row, column, 0) + byteString(gbk(text), 1));
    };
    records += label(0, 0, QStringLiteral("姓名")) + label(0, 1, QStringLiteral("出生日期"))
        + label(0, 2, QStringLiteral("人数"));
    // The date NUMBER names XF 1, and INTEGER holds a 16-bit value.
    records += label(1, 0, QStringLiteral("张三")) + record(Number2, biff2Cell(1, 1, 1) + f64(31109))
        + record(Integer2, biff2Cell(1, 2, 0) + u16(42));
    // The IXFE record sits immediately before the NUMBER whose attribute byte holds 63.
    records += label(2, 0, QStringLiteral("李四")) + record(Ixfe, u16(1))
        + record(Number2, biff2Cell(2, 1, 63) + f64(36585)) + record(Number2, biff2Cell(2, 2, 2) + f64(3.5));
    // In this version the token array has a one-byte length (3). The tokens are 0x1E and 7, the
    // same pattern formula() uses for "=3".
    const QByteArray tokens = u8(3) + u8(0x1E) + u16(7);
    records += record(BoolErr2, biff2Cell(3, 0, 0) + u8(1) + u8(0));
    records += record(BoolErr2, biff2Cell(3, 1, 0) + u8(0x07) + u8(1));
    // An Excel 2.x FORMULA is the cell, the 8-byte result, one option byte, then the tokens.
    records += record(Formula, biff2Cell(3, 2, 0) + f64(7) + u8(0) + tokens);
    records += record(Formula, biff2Cell(3, 3, 0) + specialResult(0) + u8(0) + tokens)
        + record(String2, byteString("text", 1));
    records += record(Formula, biff2Cell(3, 4, 0) + specialResult(1, 0) + u8(0) + tokens);
    records += record(Formula, biff2Cell(3, 5, 1) + f64(31109) + u8(0) + tokens);
    return oldWorksheet(Biff2Bof, records);
}

QByteArray biff2WorksheetWithoutXfs()
{
    using namespace Biff;
    // Row 0  "Name" "Born" "Count"
    // Row 1  "Smith" 1985-03-03 (the cell names format 1) 2.5 (format 0)
    QByteArray records;
    for (const char *format : {"General", "yyyy-mm-dd"})
        records += record(Format2, byteString(format, 1));
    const char *const header[] = {"Name", "Born", "Count"};
    for (quint16 column = 0; column < 3; ++column)
        records += record(Label2, biff2Cell(0, column, 0) + byteString(header[column], 1));
    records += record(Label2, biff2Cell(1, 0, 0) + byteString("Smith", 1));
    // With no XF records, the fourth attribute byte names format 1, "yyyy-mm-dd", directly.
    records += record(Number2, biff2Cell(1, 1, 0, 1) + f64(31109));
    records += record(Number2, biff2Cell(1, 2, 0, 0) + f64(2.5));
    return oldWorksheet(Biff2Bof, records);
}

QByteArray biff3Worksheet()
{
    using namespace Biff;
    // Row 0  "部门" "入职日期" "工号"
    // Row 1  "研发部" 2008-03-03 (a Chinese date format) 1001 (RK) 39510 (XF on format 14, which the
    //        file does not store: Excel 3.0 has no built-in formats to fall back on)
    // Row 2  "销售部" 2008-03-04 (RK, the date format) 12.5 (RK in hundredths, format "0.00")
    // Row 3  formula results "sum" (in a STRING record) and #N/A, TRUE
    QByteArray records = record(CodePage, u16(936));
    // Format strings are GBK-encoded with a 1-byte count and numbered 0 to 2 by order.
    for (const QString &format :
         {QStringLiteral("General"), QStringLiteral("yyyy\"年\"m\"月\"d\"日\""), QStringLiteral("0.00")})
        records += record(Format2, byteString(gbk(format), 1));
    // XF 0 general, XF 1 the date, XF 2 "0.00", XF 3 format 14: font, format, ten bytes of looks.
    for (const quint8 format : {0, 1, 2, 14})
        records += record(Xf3, u8(0) + u8(format) + QByteArray(10, '\0'));
    const auto label = [](quint16 row, quint16 column, const QString &text) {
        return record(Label, cell(row, column) + byteString(gbk(text), 2));
    };
    const auto rk = [](quint16 row, quint16 column, quint16 xf, qint32 value, bool hundredths) {
        // Uses the same RK encoding as rkInteger.
        return record(Rk, cell(row, column, xf) + u32(quint32(value) << 2 | 0x02 | (hundredths ? 0x01 : 0x00)));
    };
    records += label(0, 0, QStringLiteral("部门")) + label(0, 1, QStringLiteral("入职日期"))
        + label(0, 2, QStringLiteral("工号"));
    // Column 3 uses XF 3, whose format 14 has no FORMAT record in this file.
    records += label(1, 0, QStringLiteral("研发部")) + record(Number, cell(1, 1, 1) + f64(39510))
        + rk(1, 2, 0, 1001, false) + record(Number, cell(1, 3, 3) + f64(39510));
    // 1250 in hundredths stands for 12.5.
    records += label(2, 0, QStringLiteral("销售部")) + rk(2, 1, 1, 39511, false) + rk(2, 2, 2, 1250, true);
    // Reuses formula()'s payload inside a FORMULA record of the Excel 3.0 type.
    records += record(Formula3, formula(3, 0, 0, specialResult(0))) + record(String, byteString("sum", 2));
    records += record(Formula3, formula(3, 1, 0, specialResult(2, 0x2A)));
    records += record(BoolErr, cell(3, 2) + u8(1) + u8(0));
    return oldWorksheet(Biff3Bof, records);
}

QByteArray biff4Worksheet()
{
    using namespace Biff;
    // The 1904 date system.
    // Row 0  "Name" "Joined"
    // Row 1  "Müller" 2008-03-03 (format "d/m/yyyy")
    // Row 2  formula results TRUE and 2008-03-04
    QByteArray records = record(DateMode, u16(1)) + record(CodePage, u16(1252));
    for (const char *format : {"General", "d/m/yyyy"})
        records += record(Format, u16(0) + byteString(format, 1));
    for (const quint8 format : {0, 1})
        records += record(Xf4, u8(0) + u8(format) + QByteArray(10, '\0'));
    records += record(Label, cell(0, 0) + byteString("Name", 2)) + record(Label, cell(0, 1) + byteString("Joined", 2));
    // \xFC is the code page 1252 byte for ü.
    records += record(Label, cell(1, 0) + byteString("M\xFCller", 2)) + record(Number, cell(1, 1, 1) + f64(38048));
    records += record(Formula4, formula(2, 0, 0, specialResult(1, 1)));
    // Both formula results are cached; the date uses XF 1.
    records += record(Formula4, formula(2, 1, 1, f64(38049)));
    return oldWorksheet(Biff4Bof, records);
}

QByteArray oldFileOfKind(quint16 bofType, quint16 kind)
{
    using namespace Biff;
    // The version is taken from the BOF type: 0x0200, 0x0300 or 0x0400.
    const quint16 version = bofType == Biff2Bof ? 0x0200 : bofType == Biff3Bof ? 0x0300 : 0x0400;
    // The Excel 2.x BOF payload is only version and kind; versions 3 and 4 add a zero 16-bit
    // field.
    const QByteArray bof = u16(version) + u16(kind) + (bofType == Biff2Bof ? QByteArray() : u16(0));
    // The trailing EOF is the 4 bytes that oldWorksheet chops off.
    return record(bofType, bof) + record(Eof, {});
}

} // namespace CraftedWorkbooks
