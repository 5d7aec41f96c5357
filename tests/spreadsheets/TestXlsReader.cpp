#include "BiffTestWorkbook.h"
#include "CraftedWorkbooks.h"
#include "TestFiles.h"
#include "XlsOracle.h"

#include "data/AppError.h"
#include "spreadsheets/CellText.h"
#include "spreadsheets/XlsReader.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

const QString UnreadablePhrase = XlsOracle::unreadablePhrase();

} // namespace

class TestXlsReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void writtenWorkbooksMatchXlrd_data();
    void writtenWorkbooksMatchXlrd();
    void cellTexts_data();
    void cellTexts();
    void sheetsInWorkbookOrder();
    void numberAndDateTextsMatchPython();

    void damagedWorkbookStreamsFail_data();
    void damagedWorkbookStreamsFail();
    void damagedFilesFail_data();
    void damagedFilesFail();
    void unopenableFilesFail_data();
    void unopenableFilesFail();
    void flippedBytesReadOrFailClearly();

private:
    QString fixture(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TestXlsReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString problem;
    QVERIFY2(XlsOracle::writeXlwtFixtures(m_dir.path(), &problem), qPrintable(problem));
    QVERIFY(writeCompoundFile(fixture(QStringLiteral("crafted_biff8.xls")), CraftedWorkbooks::biff8Cells()));
    QVERIFY(writeCompoundFile(fixture(QStringLiteral("crafted_biff5_gbk.xls")), CraftedWorkbooks::biff5Gbk(), "Book"));
    QVERIFY(writeCompoundFile(fixture(QStringLiteral("crafted_biff5_gbk_formula.xls")),
                              CraftedWorkbooks::biff5GbkFormulaString(), "Book"));
}

void TestXlsReader::writtenWorkbooksMatchXlrd_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"people.xls", "long_strings.xls", "dates_1904.xls", "ragged_table.xls", "header_only.xls",
                             "crafted_biff8.xls", "crafted_biff5_gbk.xls"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestXlsReader::writtenWorkbooksMatchXlrd()
{
    QFETCH(QString, name);
    XlsOracle::compareWithXlrd(fixture(name));
}

// What the user must see in particular cells, stated here rather than taken from xlrd, so that
// a rule both readers got wrong the same way would still show.
void TestXlsReader::cellTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");

    auto row = [](const char *name, const char *file, int sheet, int r, int c, const QString &expected) {
        QTest::newRow(name) << QString::fromLatin1(file) << sheet << r << c << expected;
    };
    row("Chinese text", "people.xls", 0, 1, 0, QStringLiteral("张三"));
    row("blanks kept", "people.xls", 0, 3, 0, QStringLiteral("  王五  "));
    row("mobile stored as number", "people.xls", 0, 1, 10, QStringLiteral("13800138000"));
    row("date cell", "people.xls", 0, 1, 4, QStringLiteral("1985-03-03"));
    row("date-time shows its date", "people.xls", 0, 3, 4, QStringLiteral("2000-02-29"));
    row("date typed as text", "people.xls", 0, 2, 4, QStringLiteral("1990-12-31"));
    row("negative whole number", "people.xls", 0, 3, 10, QStringLiteral("-42"));
    row("zero", "people.xls", 0, 2, 11, QStringLiteral("0"));
    row("decimal", "people.xls", 1, 0, 0, QStringLiteral("0.1"));
    row("tiny number as repr", "people.xls", 1, 1, 0, QStringLiteral("1e-05"));
    row("large number as repr", "people.xls", 1, 4, 0, QStringLiteral("1e+20"));
    row("before 1900-03-01 as number", "people.xls", 1, 0, 1, QStringLiteral("15"));
    row("first unambiguous 1900 date", "people.xls", 1, 1, 1, QStringLiteral("1900-03-01"));
    row("last date", "people.xls", 1, 2, 1, QStringLiteral("9999-12-31"));
    row("Chinese date format", "people.xls", 1, 3, 1, QStringLiteral("2024-02-29"));
    row("number format 0.00", "people.xls", 1, 4, 1, QStringLiteral("43000.25"));
    row("quoted letters are no date", "people.xls", 1, 5, 1, QStringLiteral("43000.25"));
    row("boolean", "people.xls", 1, 8, 1, QStringLiteral("TRUE"));
    row("xlwt formula without result", "people.xls", 1, 0, 2, QString());
    row("line break kept", "people.xls", 1, 1, 3, QStringLiteral("Line\nbreak"));
    row("1904 first day", "dates_1904.xls", 0, 0, 0, QStringLiteral("1904-01-02"));
    row("1904 date", "dates_1904.xls", 0, 2, 0, QStringLiteral("2008-03-03"));
    row("long ASCII string", "long_strings.xls", 0, 4, 0, QString(QStringLiteral("ab").repeated(16384)).left(32767));
    row("long Chinese string", "long_strings.xls", 0, 3, 1, QStringLiteral("汉字").repeated(5000));
    row("many shared strings", "long_strings.xls", 0, 5 + 2999 / 3, 2, QStringLiteral("字符串2999"));

    row("SST two-byte then one-byte", "crafted_biff8.xls", 0, 0, 1, QStringLiteral("中文ABC"));
    row("SST one-byte then two-byte", "crafted_biff8.xls", 0, 0, 2, QStringLiteral("ABC中文"));
    row("SST rich text", "crafted_biff8.xls", 0, 0, 3, QStringLiteral("Rich红"));
    row("SST phonetic", "crafted_biff8.xls", 0, 0, 4, QStringLiteral("東京"));
    row("SST after skipped parts", "crafted_biff8.xls", 0, 0, 5, QStringLiteral("after"));
    row("custom date format", "crafted_biff8.xls", 0, 1, 1, QStringLiteral("2008-03-03"));
    row("built-in date format", "crafted_biff8.xls", 0, 1, 2, QStringLiteral("2008-03-03"));
    row("quoted 年 is no date", "crafted_biff8.xls", 0, 1, 3, QStringLiteral("39510"));
    row("CJK built-in date", "crafted_biff8.xls", 0, 1, 5, QStringLiteral("2008-03-03"));
    row("unknown format key", "crafted_biff8.xls", 0, 1, 6, QStringLiteral("39510.5"));
    row("RK integer", "crafted_biff8.xls", 0, 2, 0, QStringLiteral("1234"));
    row("RK hundredths", "crafted_biff8.xls", 0, 2, 1, QStringLiteral("123.45"));
    row("RK float", "crafted_biff8.xls", 0, 2, 2, QStringLiteral("0.5"));
    row("RK negative", "crafted_biff8.xls", 0, 2, 3, QStringLiteral("-5"));
    row("RK float hundredths", "crafted_biff8.xls", 0, 2, 4, QStringLiteral("0.015"));
    row("MULRK date", "crafted_biff8.xls", 0, 3, 2, QStringLiteral("2008-03-04"));
    row("MULRK last", "crafted_biff8.xls", 0, 3, 3, QStringLiteral("1"));
    row("BOOLERR false", "crafted_biff8.xls", 0, 4, 1, QStringLiteral("FALSE"));
    row("BOOLERR #REF!", "crafted_biff8.xls", 0, 4, 2, QStringLiteral("#REF!"));
    row("BOOLERR #N/A", "crafted_biff8.xls", 0, 4, 3, QStringLiteral("#N/A"));
    row("RSTRING", "crafted_biff8.xls", 0, 5, 2, QStringLiteral("富文本"));
    row("formula number", "crafted_biff8.xls", 0, 6, 0, QStringLiteral("3.5"));
    row("formula date", "crafted_biff8.xls", 0, 6, 1, QStringLiteral("2008-03-03"));
    row("formula string", "crafted_biff8.xls", 0, 6, 2, QStringLiteral("公式结果"));
    row("formula string after SHRFMLA", "crafted_biff8.xls", 0, 6, 3, QStringLiteral("shared"));
    row("formula TRUE", "crafted_biff8.xls", 0, 6, 4, QStringLiteral("TRUE"));
    row("formula FALSE", "crafted_biff8.xls", 0, 6, 5, QStringLiteral("FALSE"));
    row("formula error", "crafted_biff8.xls", 0, 6, 6, QStringLiteral("#DIV/0!"));
    row("formula empty string", "crafted_biff8.xls", 0, 6, 7, QString());
    row("formula string over CONTINUE", "crafted_biff8.xls", 0, 6, 8,
        QString(8000, QLatin1Char('x')) + QString(1000, QChar(0x4E2D)));
    row("blank cell", "crafted_biff8.xls", 0, 7, 0, QString());
    row("embedded chart is no cell", "crafted_biff8.xls", 0, 8, 0, QString());
    row("serial 60 (1900-02-29)", "crafted_biff8.xls", 0, 9, 0, QStringLiteral("60"));
    row("serial 61", "crafted_biff8.xls", 0, 9, 1, QStringLiteral("1900-03-01"));
    row("serial 0", "crafted_biff8.xls", 0, 9, 2, QStringLiteral("0"));
    row("negative serial", "crafted_biff8.xls", 0, 9, 3, QStringLiteral("-1"));
    row("time only", "crafted_biff8.xls", 0, 9, 4, QStringLiteral("0.5"));
    row("rounds into year 10000", "crafted_biff8.xls", 0, 9, 5, QStringLiteral("2958465.9999999"));
    row("rounds to next day", "crafted_biff8.xls", 0, 9, 6, QStringLiteral("2008-03-04"));
    row("9999-12-31", "crafted_biff8.xls", 0, 9, 7, QStringLiteral("9999-12-31"));

    row("GBK label", "crafted_biff5_gbk.xls", 0, 1, 0, QStringLiteral("张三"));
    row("GBK RSTRING", "crafted_biff5_gbk.xls", 0, 2, 0, QStringLiteral("李四"));
    row("BIFF5 formula string", "crafted_biff5_gbk.xls", 0, 2, 1, QStringLiteral("text result"));
    // xlrd cannot check this one: it counts decoded characters against the STRING record's byte count.
    row("GBK formula string", "crafted_biff5_gbk_formula.xls", 0, 0, 0, QStringLiteral("公式文字"));
    row("BIFF5 date format", "crafted_biff5_gbk.xls", 0, 1, 1, QStringLiteral("1985-03-03"));
    row("BIFF5 RK", "crafted_biff5_gbk.xls", 0, 3, 0, QStringLiteral("42"));
}

void TestXlsReader::cellTexts()
{
    QFETCH(QString, file);
    QFETCH(int, sheet);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, expected);
    const QList<XlsSheet> sheets = XlsReader::readFile(fixture(file));
    QVERIFY(sheet < sheets.size());
    QCOMPARE(sheets.at(sheet).text(row, column), expected);
}

void TestXlsReader::sheetsInWorkbookOrder()
{
    auto namesOf = [](const QList<XlsSheet> &sheets) {
        QStringList names;
        for (const XlsSheet &sheet : sheets)
            names.append(sheet.name());
        return names;
    };
    // The chart sheet between the two worksheets is not listed.
    QCOMPARE(namesOf(XlsReader::readFile(fixture(QStringLiteral("crafted_biff8.xls")))),
             QStringList({QStringLiteral("单元格"), QStringLiteral("第二页")}));
    QCOMPARE(namesOf(XlsReader::readFile(fixture(QStringLiteral("crafted_biff5_gbk.xls")))),
             QStringList({QStringLiteral("工作表一")}));
    QCOMPARE(namesOf(XlsReader::readFile(fixture(QStringLiteral("people.xls")))),
             QStringList({QStringLiteral("员工名单"), QStringLiteral("数值与公式")}));
    // Reading from memory gives the same as reading the file.
    const QByteArray bytes = TestFiles::contentsOf(fixture(QStringLiteral("people.xls")));
    QCOMPARE(XlsOracle::dumpOf(XlsReader::readBytes(bytes)),
             XlsOracle::dumpOf(XlsReader::readFile(fixture(QStringLiteral("people.xls")))));
}

void TestXlsReader::numberAndDateTextsMatchPython()
{
    QRandomGenerator random(20240229);
    QList<double> values = {0.0,
                            -0.0,
                            1e16,
                            1e16 - 2,
                            9999999999999998.0,
                            1e15 + 0.5,
                            9007199254740992.0,
                            9007199254740994.0,
                            1e-4,
                            1e-5,
                            0.1,
                            1.0 / 3,
                            5e-324,
                            DBL_MAX,
                            -DBL_MAX,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            13800138000.0,
                            -13800138000.0,
                            60,
                            61,
                            2958465,
                            2958465.999994,
                            2958465.9999999,
                            1462,
                            0.99999999};
    for (int i = 0; i < 3000; ++i) {
        quint64 bits = random.generate64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        values.append(value);
    }
    for (int i = 0; i < 3000; ++i) {
        const double decimal = double(random.bounded(1000000000)) / std::pow(10.0, random.bounded(12));
        values.append(random.bounded(2) ? decimal : -decimal);
    }
    for (int i = 0; i < 3000; ++i)
        values.append(random.generateDouble() * 3000000.0);
    // Exactly half a second past a whole second: the rounding rule decides the day at midnight.
    for (int i = 0; i < 1000; ++i)
        values.append(double(random.bounded(2958466)) + double(2 * random.bounded(86400) + 1) / 172800.0);

    QString problem;
    const QStringList theirs = XlsOracle::pythonTexts(values, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(theirs.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double value = values.at(i);
        const QString ours = CellText::number(value) + QLatin1Char('\t') + CellText::date(value, DateSystem::From1900)
            + QLatin1Char('\t') + CellText::date(value, DateSystem::From1904);
        QVERIFY2(ours == theirs.at(i),
                 qPrintable(
                     QStringLiteral("%1: ours \"%2\", python \"%3\"").arg(value, 0, 'g', 17).arg(ours, theirs.at(i))));
    }
}

void TestXlsReader::damagedWorkbookStreamsFail_data()
{
    using namespace Biff;
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("streamName");
    QTest::addColumn<QString>("reason");

    auto withSheet = [](auto addRecords) {
        BiffTestWorkbook book;
        const int sheet = book.addSheet(QStringLiteral("Sheet1"));
        addRecords(book, sheet);
        return book.stream();
    };
    const QByteArray workbook("Workbook");

    {
        BiffTestWorkbook book;
        book.addGlobalBytes(CraftedWorkbooks::sharedStringTable(10));
        book.addSheet(QStringLiteral("Sheet1"));
        QTest::newRow("SST count larger than its strings")
            << book.stream() << workbook << QStringLiteral("共享字符串表（SST）声明有 10 个字符串，实际只有 7 个");
    }
    {
        BiffTestWorkbook book;
        book.addGlobalBytes(record(0x00FC, u32(1) + u32(1) + u16(6) + u8(0) + QByteArray("abc")) + record(0x003C, {}));
        book.addSheet(QStringLiteral("Sheet1"));
        QTest::newRow("empty CONTINUE inside a string")
            << book.stream() << workbook << QStringLiteral("CONTINUE 记录是空的");
    }
    {
        BiffTestWorkbook book;
        book.addGlobalBytes(record(0x00FC, u32(1) + u32(1) + u16(6) + u8(0) + QByteArray("abc")));
        book.addSheet(QStringLiteral("Sheet1"));
        QTest::newRow("string runs past the SST") << book.stream() << workbook << QStringLiteral("内容不完整");
    }
    QTest::newRow("LABELSST beyond the table")
        << withSheet([](BiffTestWorkbook &book, int sheet) { book.addRecord(sheet, 0x00FD, cell(0, 0) + u32(3)); })
        << workbook << QStringLiteral("引用了第 4 个共享字符串");
    {
        BiffTestWorkbook book;
        const int sheet = book.addSheet(QStringLiteral("Sheet1"));
        book.addRecord(sheet, 0x0203, cell(0, 0) + f64(1));
        book.dropEof(sheet);
        QTest::newRow("record runs past the stream")
            << book.stream().chopped(3) << workbook << QStringLiteral("超出了数据流末尾");
        QTest::newRow("sheet without EOF") << book.stream() << workbook << QStringLiteral("没有结束记录（EOF）");
    }
    {
        BiffTestWorkbook book;
        book.overrideOffset(book.addSheet(QStringLiteral("Sheet1")), 1000000);
        QTest::newRow("sheet offset past the stream")
            << book.stream() << workbook << QStringLiteral("不在工作簿数据流内");
    }
    {
        BiffTestWorkbook book;
        book.overrideOffset(book.addSheet(QStringLiteral("Sheet1")), 0);
        QTest::newRow("sheet offset inside the globals") << book.stream() << workbook << QStringLiteral("重叠");
    }
    {
        BiffTestWorkbook book;
        const int first = book.addSheet(QStringLiteral("Sheet1"));
        book.pointAtSameOffset(book.addSheet(QStringLiteral("Sheet2")), first);
        QTest::newRow("two sheets at one offset") << book.stream() << workbook << QStringLiteral("重叠");
    }
    QTest::newRow("formula string without STRING") << withSheet([](BiffTestWorkbook &book, int sheet) {
        book.addRecord(sheet, 0x0006, cell(0, 0) + u8(0) + QByteArray(5, '\0') + u16(0xFFFF) + QByteArray(8, '\0'));
        book.addRecord(sheet, 0x0203, cell(0, 1) + f64(1));
    }) << workbook << QStringLiteral("缺少存放它的 STRING 记录");
    QTest::newRow("unknown formula result") << withSheet([](BiffTestWorkbook &book, int sheet) {
        book.addRecord(sheet, 0x0006, cell(0, 0) + u8(7) + QByteArray(5, '\0') + u16(0xFFFF) + QByteArray(8, '\0'));
    }) << workbook << QStringLiteral("公式结果类型 7");
    QTest::newRow("MULRK columns disagree") << withSheet([](BiffTestWorkbook &book, int sheet) {
        book.addRecord(sheet, 0x00BD, u16(0) + u16(0) + u16(0) + u32(2) + u16(5));
    }) << workbook << QStringLiteral("MULRK");
    QTest::newRow("short NUMBER") << withSheet([](BiffTestWorkbook &book, int sheet) {
        book.addRecord(sheet, 0x0203, cell(0, 0) + u32(0));
    }) << workbook << QStringLiteral("至少应有 14 字节");
    {
        BiffTestWorkbook book;
        book.addGlobal(0x002F, u16(1) + QByteArray(52, '\0'));
        book.addSheet(QStringLiteral("Sheet1"));
        QTest::newRow("encrypted") << book.stream() << workbook << QStringLiteral("加密");
    }
    {
        BiffTestWorkbook book(0x0500);
        book.addGlobal(0x0042, u16(12345));
        QTest::newRow("unknown code page") << book.stream() << QByteArray("Book") << QStringLiteral("代码页 12345");
    }
    QTest::newRow("BIFF4 in a compound document")
        << record(0x0409, u16(0) + u16(0x0100)) + record(0x000A, {}) << workbook << QStringLiteral("BIFF4");
    QTest::newRow("no BOF") << record(0x0203, cell(0, 0) + f64(1)) << workbook
                            << QStringLiteral("不是以 BOF 记录开头的");
    QTest::newRow("workspace") << record(0x0809, u16(0x0600) + u16(0x0100) + QByteArray(12, '\0')) << workbook
                               << QStringLiteral("工作区");
    QTest::newRow("unknown BIFF version") << record(0x0809, u16(0x0400) + u16(0x0005) + QByteArray(12, '\0'))
                                          << workbook << QStringLiteral("不支持的 BIFF 版本 0x0400");
    QTest::newRow("globals without EOF") << record(0x0809, u16(0x0600) + u16(0x0005) + QByteArray(12, '\0')) << workbook
                                         << QStringLiteral("意外结束");
    QTest::newRow("no Workbook stream") << CraftedWorkbooks::biff8Cells() << QByteArray("WordDocument")
                                        << QStringLiteral("没有 Workbook 数据流");
}

void TestXlsReader::damagedWorkbookStreamsFail()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, streamName);
    QFETCH(QString, reason);
    const QString path = fixture(QStringLiteral("damaged.xls"));
    QVERIFY(writeCompoundFile(path, stream, streamName.constData()));
    try {
        XlsReader::readFile(path);
        QFAIL("a damaged workbook was read");
    } catch (const AppError &error) {
        QVERIFY2(error.message().contains(UnreadablePhrase) && error.message().contains(reason),
                 qPrintable(error.message()));
    }
}

void TestXlsReader::damagedFilesFail_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray valid = TestFiles::contentsOf(fixture(QStringLiteral("people.xls")));
    QVERIFY(valid.size() > 4096);
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("文件是空的");
    QTest::newRow("text file named .xls")
        << QByteArray("姓名,联系方式\n张三,13800138000\n") << QStringLiteral("不是 OLE 复合文档");
    QTest::newRow("xlsx named .xls") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + QByteArray(200, 'z')
                                     << QStringLiteral("ZIP");
    QTest::newRow("only the signature") << valid.left(8) << QStringLiteral("复合文档已损坏");
    QTest::newRow("header sector only") << valid.left(512) << QStringLiteral("复合文档已损坏");
    QTest::newRow("cut at a quarter") << valid.left(valid.size() / 4) << QString();
    QTest::newRow("cut in half") << valid.left(valid.size() / 2) << QString();
    QTest::newRow("last sector missing") << valid.left(valid.size() - 512) << QString();
}

void TestXlsReader::damagedFilesFail()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = fixture(QStringLiteral("damaged file.xls"));
    QVERIFY(TestFiles::write(path, bytes));
    for (const bool fromMemory : {false, true}) {
        try {
            fromMemory ? XlsReader::readBytes(bytes) : XlsReader::readFile(path);
            QFAIL("a damaged file was read");
        } catch (const AppError &error) {
            QVERIFY2(error.message().contains(UnreadablePhrase) && error.message().contains(reason),
                     qPrintable(error.message()));
        }
    }
}

void TestXlsReader::unopenableFilesFail_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing file") << fixture(QStringLiteral("no such workbook.xls"));
    QTest::newRow("directory") << m_dir.path();
}

void TestXlsReader::unopenableFilesFail()
{
    QFETCH(QString, path);
    try {
        XlsReader::readFile(path);
        QFAIL("something that is no file was read");
    } catch (const AppError &error) {
        QVERIFY2(error.message().contains(UnreadablePhrase) && error.message().contains(QStringLiteral("文件无法打开")),
                 qPrintable(error.message()));
    }
}

void TestXlsReader::flippedBytesReadOrFailClearly()
{
    const QByteArray valid = TestFiles::contentsOf(fixture(QStringLiteral("crafted_biff8.xls")));
    QRandomGenerator random(7);
    int failed = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray damaged = valid;
        const int flips = 1 + int(random.bounded(8));
        for (int i = 0; i < flips; ++i)
            damaged[random.bounded(int(damaged.size()))] ^= char(1 + random.bounded(255));
        try {
            XlsReader::readBytes(damaged);
        } catch (const AppError &error) {
            QVERIFY2(error.message().contains(UnreadablePhrase), qPrintable(error.message()));
            ++failed;
        }
    }
    qInfo("400 damaged copies: %d refused with a clear message, %d read (the flips hit unused bytes or values)", failed,
          400 - failed);
}

QTEST_GUILESS_MAIN(TestXlsReader)
#include "TestXlsReader.moc"
