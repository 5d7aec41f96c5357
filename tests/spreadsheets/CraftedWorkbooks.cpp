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
    return Biff::u32(quint32(value) << 2 | 0x02 | (hundredths ? 0x01 : 0x00));
}

QByteArray rkFloat(double value, bool hundredths = false)
{
    const QByteArray bits = Biff::f64(value);
    quint32 high = quint32(quint8(bits[4])) | quint32(quint8(bits[5])) << 8 | quint32(quint8(bits[6])) << 16
        | quint32(quint8(bits[7])) << 24;
    return Biff::u32((high & ~0x03u) | (hundredths ? 0x01 : 0x00));
}

QByteArray specialResult(quint8 kind, quint8 value = 0)
{
    return Biff::u8(kind) + Biff::u8(0) + Biff::u8(value) + QByteArray(3, '\0') + Biff::u16(0xFFFF);
}

QByteArray gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QByteArray byteString(const QByteArray &bytes, int countBytes)
{
    using namespace Biff;
    return (countBytes == 1 ? u8(quint8(bytes.size())) : u16(quint16(bytes.size()))) + bytes;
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
    part1 += u16(2) + u8(1) + characters(QStringLiteral("普通"), true);
    part1 += u16(5) + u8(1) + characters(QStringLiteral("中文"), true);
    QByteArray part2 = u8(0) + characters(QStringLiteral("ABC"), false);
    part2 += u16(5) + u8(0) + characters(QStringLiteral("ABC"), false);
    QByteArray part3 = u8(1) + characters(QStringLiteral("中文"), true);
    part3 += u16(5) + u8(0x09) + u16(2) + characters(QStringLiteral("Rich红"), true) + u16(0) + u16(1);
    QByteArray part4 = u16(4) + u16(2);
    part4 += u16(2) + u8(0x05) + u32(12) + characters(QStringLiteral("東京"), true) + QByteArray(5, '\x11');
    QByteArray part5 = QByteArray(7, '\x22');
    part5 += u16(5) + u8(0) + characters(QStringLiteral("after"), false);
    part5 += u16(0) + u8(0);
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
    const quint16 customDate = quint16(book.addXf(164));
    const quint16 builtInDate = quint16(book.addXf(14));
    const quint16 customNumber = quint16(book.addXf(165));
    const quint16 builtInNumber = quint16(book.addXf(2));
    const quint16 chineseDate = quint16(book.addXf(31));
    const quint16 unknownFormat = quint16(book.addXf(200));
    book.addGlobalBytes(sharedStringTable(7));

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
    quint16 column = 0;
    for (const auto &number : numbers)
        book.addRecord(cells, Number, cell(1, column++, number.xf) + f64(number.value));
    // Row 2: RK in its four forms.
    book.addRecord(cells, Rk, cell(2, 0) + rkInteger(1234));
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
    column = 0;
    for (const auto &boolErr : boolErrs)
        book.addRecord(cells, BoolErr, cell(4, column++) + u8(boolErr.value) + u8(boolErr.isError));
    // Row 5: inline strings.
    book.addRecord(cells, Label, cell(5, 0) + string8(QStringLiteral("label"), 2));
    book.addRecord(cells, Label, cell(5, 1) + string8(QStringLiteral("标签"), 2));
    book.addRecord(cells, RString, cell(5, 2) + string8(QStringLiteral("富文本"), 2) + u16(1) + u16(0) + u16(0));
    // Row 6: formulas with every kind of cached result.
    book.addRecord(cells, Formula, formula(6, 0, 0, f64(3.5)));
    book.addRecord(cells, Formula, formula(6, 1, builtInDate, f64(39510)));
    book.addRecord(cells, Formula, formula(6, 2, 0, specialResult(0)));
    book.addRecord(cells, String, string8(QStringLiteral("公式结果"), 2));
    book.addRecord(cells, Formula, formula(6, 3, 0, specialResult(0)));
    book.addRecord(cells, SharedFormula, u16(6) + u16(6) + u8(3) + u8(3) + u8(0) + u8(1) + u16(3) + u8(0x1E) + u16(3));
    book.addRecord(cells, String, string8(QStringLiteral("shared"), 2));
    book.addRecord(cells, Formula, formula(6, 4, 0, specialResult(1, 1)));
    book.addRecord(cells, Formula, formula(6, 5, 0, specialResult(1, 0)));
    book.addRecord(cells, Formula, formula(6, 6, 0, specialResult(2, 0x07)));
    book.addRecord(cells, Formula, formula(6, 7, 0, specialResult(3)));
    book.addRecord(cells, Formula, formula(6, 8, 0, specialResult(0)));
    book.addBytes(cells,
                  record(String, u16(9000) + u8(0) + QByteArray(8000, 'x'))
                      + record(Continue, u8(1) + characters(QString(1000, QChar(0x4E2D)), true)));
    // Row 7: formatted but empty cells.
    book.addRecord(cells, Blank, cell(7, 0));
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

    book.addRecord(chart, Number, cell(0, 0) + f64(1));
    book.addRecord(second, Label, cell(0, 0) + string8(QStringLiteral("second"), 2));
    return book.stream();
}

QByteArray biff5Gbk()
{
    using namespace Biff;
    BiffTestWorkbook book(0x0500);
    book.addGlobal(CodePage, u16(936));
    book.addGlobal(Format, u16(164) + byteString("yyyy-mm-dd", 1));
    const quint16 date = quint16(book.addXf(164));
    const int sheet = book.addSheetWithNameBytes(byteString(gbk(QStringLiteral("工作表一")), 1));
    book.addRecord(sheet, Label, cell(0, 0) + byteString(gbk(QStringLiteral("姓名")), 2));
    book.addRecord(sheet, Label, cell(0, 1) + byteString(gbk(QStringLiteral("出生日期")), 2));
    book.addRecord(sheet, Label, cell(1, 0) + byteString(gbk(QStringLiteral("张三")), 2));
    book.addRecord(sheet, Number, cell(1, 1, date) + f64(31109));
    book.addRecord(sheet, RString, cell(2, 0) + byteString(gbk(QStringLiteral("李四")), 2) + u8(1) + u8(0) + u8(0));
    book.addRecord(sheet, Formula, formula(2, 1, 0, specialResult(0)));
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

} // namespace CraftedWorkbooks
