/*
 * Checks the .xls reader against two references: python3-xlrd, called through XlsOracle, for whole
 * workbooks, and texts stated here for chosen cells. initTestCase writes every fixture into one
 * temporary folder: workbooks made by xlwt, and workbooks built byte by byte with CraftedWorkbooks
 * and BiffTestWorkbook, either inside a compound document or bare. The tests then read those files
 * by name, and some tests write more files into the same folder. Each failure test builds a
 * damaged stream or file and expects an AppError whose message holds the shared unreadable phrase
 * and a reason specific to that row. cleanupTestCase can copy every .xls file in the folder to
 * another place.
 */
#include "BiffTestWorkbook.h"
#include "CraftedWorkbooks.h"
#include "TestFiles.h"
#include "XlsOracle.h"

#include "data/AppError.h"
#include "spreadsheets/CellText.h"
#include "spreadsheets/SheetTable.h"
#include "spreadsheets/XlsReader.h"
#include "spreadsheets/XorObfuscation.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Every refusal in these tests must contain this phrase. It is taken from XlsOracle once, when the
// file's statics are initialised, so all tests check against the same text.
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

    void codePagesRead_data();
    void codePagesRead();
    void shortFormatTextsRead_data();
    void shortFormatTextsRead();
    void sharedStringCountTooHigh_data();
    void sharedStringCountTooHigh();
    void encryptedWorkbooks_data();
    void encryptedWorkbooks();
    void xorObfuscationMatchesExcel_data();
    void xorObfuscationMatchesExcel();

    void damagedWorkbookStreamsFail_data();
    void damagedWorkbookStreamsFail();
    void damagedFilesFail_data();
    void damagedFilesFail();
    void unopenableFilesFail_data();
    void unopenableFilesFail();
    void flippedBytesReadOrFailClearly();

    void cleanupTestCase();

private:
    QString fixture(const QString &name) const { return m_dir.filePath(name); }

    // Holds every fixture for the whole run. Tests reach files in it by name through fixture(),
    // and cleanupTestCase copies whatever .xls files are left there.
    QTemporaryDir m_dir;
};

void TestXlsReader::initTestCase()
{
    // If a check in initTestCase fails, QtTest runs none of the tests. This is needed because
    // every later test reads these files by name.
    QVERIFY(m_dir.isValid());
    QString problem;
    QVERIFY2(XlsOracle::writeXlwtFixtures(m_dir.path(), &problem), qPrintable(problem));
    QVERIFY(writeCompoundFile(fixture(QStringLiteral("crafted_biff8.xls")), CraftedWorkbooks::biff8Cells()));
    // The BIFF5 workbooks are stored under the stream name Book. The others are written without a
    // name argument.
    QVERIFY(writeCompoundFile(fixture(QStringLiteral("crafted_biff5_gbk.xls")), CraftedWorkbooks::biff5Gbk(), "Book"));
    QVERIFY(writeCompoundFile(fixture(QStringLiteral("crafted_biff5_gbk_formula.xls")),
                              CraftedWorkbooks::biff5GbkFormulaString(), "Book"));
    QStringEncoder macCentralEurope("x-mac-centraleurroman");
    // The converter must exist before it is used. The Czech text is encoded with it and passed in
    // as raw bytes together with code page 10029, so reading the file back checks how the reader
    // maps that code page.
    QVERIFY(macCentralEurope.isValid());
    const QByteArray czech = macCentralEurope.encode(QStringLiteral("Příliš žluťoučký kůň"));
    QVERIFY(writeCompoundFile(
        fixture(QStringLiteral("crafted_biff5_mac_ce.xls")),
        CraftedWorkbooks::biff5InCodePage(10029, macCentralEurope.encode(QStringLiteral("Łódź")), czech), "Book"));
    // A FORMAT record one byte shorter than the text it declares.
    QVERIFY(
        writeCompoundFile(fixture(QStringLiteral("crafted_short_format.xls")),
                          CraftedWorkbooks::withFormatText(0x0600, Biff::u16(11) + Biff::u8(0) + "yyyy-mm-dd", 39510)));
    // Declares 7668 shared strings. Going by the rows in sharedStringCountTooHigh_data, the table
    // holds 7 and a cell refers to index 8.
    QVERIFY(writeCompoundFile(fixture(QStringLiteral("crafted_sst_count.xls")),
                              CraftedWorkbooks::withSharedStringsDeclared(7668, 8)));
    // Excel 2.x-4.0 files are the bare record stream.
    QVERIFY(TestFiles::write(fixture(QStringLiteral("crafted_biff2.xls")), CraftedWorkbooks::biff2Worksheet()));
    QVERIFY(TestFiles::write(fixture(QStringLiteral("crafted_biff2_no_xf.xls")),
                             CraftedWorkbooks::biff2WorksheetWithoutXfs()));
    QVERIFY(TestFiles::write(fixture(QStringLiteral("crafted_biff3.xls")), CraftedWorkbooks::biff3Worksheet()));
    QVERIFY(TestFiles::write(fixture(QStringLiteral("crafted_biff4.xls")), CraftedWorkbooks::biff4Worksheet()));
}

// EMPLOYEE_XLS_FIXTURES_OUT=<folder> keeps a copy of every workbook written here, as seeds for
// the fuzz target (see bench/CMakeLists.txt).
void TestXlsReader::cleanupTestCase()
{
    // Runs after every test, so files that tests write later are copied too, for example
    // code_page_*.xls, encrypted_*.xls and damaged.xls. If the variable is unset, nothing is kept.
    const QString keep = qEnvironmentVariable("EMPLOYEE_XLS_FIXTURES_OUT");
    if (keep.isEmpty())
        return;
    QDir().mkpath(keep);
    for (const QString &name : QDir(m_dir.path()).entryList({QStringLiteral("*.xls")}, QDir::Files)) {
        // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is
        // removed first.
        QFile::remove(QDir(keep).filePath(name));
        QVERIFY(QFile::copy(fixture(name), QDir(keep).filePath(name)));
    }
}

void TestXlsReader::writtenWorkbooksMatchXlrd_data()
{
    QTest::addColumn<QString>("name");
    // Each fixture is its own data row, so a mismatch names the workbook it came from.
    for (const char *name :
         {"people.xls", "long_strings.xls", "dates_1904.xls", "ragged_table.xls", "header_only.xls",
          "crafted_biff8.xls", "crafted_biff5_gbk.xls", "crafted_biff5_mac_ce.xls", "crafted_short_format.xls",
          "crafted_biff2.xls", "crafted_biff2_no_xf.xls", "crafted_biff3.xls", "crafted_biff4.xls"})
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

    // Each row names one cell by zero-based sheet, row and column, plus the text the reader must
    // give for it.
    auto row = [](const char *name, const char *file, int sheet, int r, int c, const QString &expected) {
        QTest::newRow(name) << QString::fromLatin1(file) << sheet << r << c << expected;
    };
    row("Chinese text", "people.xls", 0, 1, 0, QStringLiteral("张三"));
    row("blanks kept", "people.xls", 0, 3, 0, QStringLiteral("  王五  "));
    // The value is stored as a number but must show all eleven digits.
    row("mobile stored as number", "people.xls", 0, 1, 10, QStringLiteral("13800138000"));
    row("date cell", "people.xls", 0, 1, 4, QStringLiteral("1985-03-03"));
    row("date-time shows its date", "people.xls", 0, 3, 4, QStringLiteral("2000-02-29"));
    row("date typed as text", "people.xls", 0, 2, 4, QStringLiteral("1990-12-31"));
    row("negative whole number", "people.xls", 0, 3, 10, QStringLiteral("-42"));
    row("zero", "people.xls", 0, 2, 11, QStringLiteral("0"));
    row("decimal", "people.xls", 1, 0, 0, QStringLiteral("0.1"));
    row("tiny number as repr", "people.xls", 1, 1, 0, QStringLiteral("1e-05"));
    row("large number as repr", "people.xls", 1, 4, 0, QStringLiteral("1e+20"));
    // Serials 15, 60, 0 and -1 all show as plain numbers in these rows. Serial 61 is the first
    // that shows as a date.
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
    // Repeating ab 16384 times gives 32,768 characters. The cell must return exactly the first
    // 32,767 of them.
    row("long ASCII string", "long_strings.xls", 0, 4, 0, QString(QStringLiteral("ab").repeated(16384)).left(32767));
    row("long Chinese string", "long_strings.xls", 0, 3, 1, QStringLiteral("汉字").repeated(5000));
    // The row is 5 + 2999 / 3 = 5 + 999 = 1004 in integer division, and the column is 2999 mod 3 =
    // 2. This fits a layout of three strings per row starting at row 5.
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
    // 8,000 one-byte characters followed by 1,000 copies of U+4E2D. As the row name says, the text
    // runs on into a continuation record.
    row("formula string over CONTINUE", "crafted_biff8.xls", 0, 6, 8,
        QString(8000, QLatin1Char('x')) + QString(1000, QChar(0x4E2D)));
    row("blank cell", "crafted_biff8.xls", 0, 7, 0, QString());
    row("embedded chart is no cell", "crafted_biff8.xls", 0, 8, 0, QString());
    row("serial 60 (1900-02-29)", "crafted_biff8.xls", 0, 9, 0, QStringLiteral("60"));
    row("serial 61", "crafted_biff8.xls", 0, 9, 1, QStringLiteral("1900-03-01"));
    row("serial 0", "crafted_biff8.xls", 0, 9, 2, QStringLiteral("0"));
    row("negative serial", "crafted_biff8.xls", 0, 9, 3, QStringLiteral("-1"));
    row("time only", "crafted_biff8.xls", 0, 9, 4, QStringLiteral("0.5"));
    // 2958465.9999999 stays a number, because rounding it would carry into year 10000. The next
    // row shows the same carry landing on a valid next day.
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
    row("Mac Central European", "crafted_biff5_mac_ce.xls", 0, 0, 0, QStringLiteral("Příliš žluťoučký kůň"));
    row("format one byte short", "crafted_short_format.xls", 0, 0, 0, QStringLiteral("2008-03-03"));
    row("SST count too high", "crafted_sst_count.xls", 0, 0, 5, QStringLiteral("after"));

    row("BIFF2 GBK label", "crafted_biff2.xls", 0, 1, 0, QStringLiteral("张三"));
    row("BIFF2 date", "crafted_biff2.xls", 0, 1, 1, QStringLiteral("1985-03-03"));
    row("BIFF2 INTEGER", "crafted_biff2.xls", 0, 1, 2, QStringLiteral("42"));
    row("BIFF2 date through IXFE", "crafted_biff2.xls", 0, 2, 1, QStringLiteral("2000-02-29"));
    row("BIFF2 number format", "crafted_biff2.xls", 0, 2, 2, QStringLiteral("3.5"));
    row("BIFF2 TRUE", "crafted_biff2.xls", 0, 3, 0, QStringLiteral("TRUE"));
    row("BIFF2 error", "crafted_biff2.xls", 0, 3, 1, QStringLiteral("#DIV/0!"));
    row("BIFF2 formula number", "crafted_biff2.xls", 0, 3, 2, QStringLiteral("7"));
    row("BIFF2 formula text", "crafted_biff2.xls", 0, 3, 3, QStringLiteral("text"));
    row("BIFF2 formula FALSE", "crafted_biff2.xls", 0, 3, 4, QStringLiteral("FALSE"));
    row("BIFF2 formula date", "crafted_biff2.xls", 0, 3, 5, QStringLiteral("1985-03-03"));
    row("Excel 2.0 cell names its format", "crafted_biff2_no_xf.xls", 0, 1, 1, QStringLiteral("1985-03-03"));
    row("Excel 2.0 general", "crafted_biff2_no_xf.xls", 0, 1, 2, QStringLiteral("2.5"));
    row("BIFF3 label", "crafted_biff3.xls", 0, 2, 0, QStringLiteral("销售部"));
    row("BIFF3 Chinese date format", "crafted_biff3.xls", 0, 1, 1, QStringLiteral("2008-03-03"));
    row("BIFF3 RK", "crafted_biff3.xls", 0, 1, 2, QStringLiteral("1001"));
    row("BIFF3 RK date", "crafted_biff3.xls", 0, 2, 1, QStringLiteral("2008-03-04"));
    row("BIFF3 format 14 not stored", "crafted_biff3.xls", 0, 1, 3, QStringLiteral("39510"));
    row("BIFF3 RK hundredths", "crafted_biff3.xls", 0, 2, 2, QStringLiteral("12.5"));
    row("BIFF3 formula text", "crafted_biff3.xls", 0, 3, 0, QStringLiteral("sum"));
    row("BIFF3 formula error", "crafted_biff3.xls", 0, 3, 1, QStringLiteral("#N/A"));
    row("BIFF4 code page 1252", "crafted_biff4.xls", 0, 1, 0, QStringLiteral("Müller"));
    row("BIFF4 1904 date", "crafted_biff4.xls", 0, 1, 1, QStringLiteral("2008-03-03"));
    row("BIFF4 formula TRUE", "crafted_biff4.xls", 0, 2, 0, QStringLiteral("TRUE"));
    row("BIFF4 formula date", "crafted_biff4.xls", 0, 2, 1, QStringLiteral("2008-03-04"));
}

void TestXlsReader::cellTexts()
{
    QFETCH(QString, file);
    QFETCH(int, sheet);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, expected);
    const QList<XlsSheet> sheets = XlsReader::readFile(fixture(file));
    // The sheet index is checked before at(), so a missing sheet fails with a message instead of
    // an out-of-range access.
    QVERIFY(sheet < sheets.size());
    QCOMPARE(sheets.at(sheet).text(row, column), expected);
}

void TestXlsReader::sheetsInWorkbookOrder()
{
    // Collects the sheet names in the order the reader returns them. The comparisons below
    // therefore check both order and content.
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
    // An Excel 2.x-4.0 file is one sheet, and names none.
    QCOMPARE(namesOf(XlsReader::readFile(fixture(QStringLiteral("crafted_biff3.xls")))),
             QStringList({QStringLiteral("Sheet 1")}));
    // Reading from memory gives the same as reading the file.
    const QByteArray bytes = TestFiles::contentsOf(fixture(QStringLiteral("people.xls")));
    QCOMPARE(XlsOracle::dumpOf(XlsReader::readBytes(bytes)),
             XlsOracle::dumpOf(XlsReader::readFile(fixture(QStringLiteral("people.xls")))));
}

void TestXlsReader::numberAndDateTextsMatchPython()
{
    // A fixed seed produces the same 10,027 values on every run, so any mismatch can be
    // reproduced.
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
        // Random 64-bit patterns reinterpreted as doubles reach NaNs, infinities, subnormals and
        // extreme exponents.
        quint64 bits = random.generate64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        values.append(value);
    }
    for (int i = 0; i < 3000; ++i) {
        // A number below one billion divided by 10^0 to 10^11 gives decimals with up to eleven
        // fractional digits. For example, 123456789 / 10^4 = 12345.6789.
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
    // A nonempty problem fails the test with the Python side's account before any comparison. The
    // size check then guards the at(i) calls below.
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(theirs.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double value = values.at(i);
        // Each value is rendered as a number, as a 1900-system date and as a 1904-system date,
        // joined by tabs. This is the line shape pythonTexts returns, so the whole line is
        // compared at once.
        const QString ours = CellText::number(value) + QLatin1Char('\t') + CellText::date(value, DateSystem::From1900)
            + QLatin1Char('\t') + CellText::date(value, DateSystem::From1904);
        QVERIFY2(ours == theirs.at(i),
                 qPrintable(
                     QStringLiteral("%1: ours \"%2\", python \"%3\"").arg(value, 0, 'g', 17).arg(ours, theirs.at(i))));
    }
}

// Code pages Qt or ICU can convert, the Mac ones among them, read; xlrd checks the ones Python
// has a codec for. Apple's Chinese, Japanese and Korean code pages read through the encodings
// they extend.
void TestXlsReader::codePagesRead_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("converter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("xlrdReadsIt");
    QTest::newRow("10000 Mac Roman") << 10000 << QByteArray("macintosh") << QStringLiteral("Café Müller") << true;
    QTest::newRow("32768 Mac Roman, Excel's older number")
        << 32768 << QByteArray("macintosh") << QStringLiteral("Crème brûlée") << true;
    QTest::newRow("10006 Mac Greek") << 10006 << QByteArray("x-mac-greek") << QStringLiteral("Αθήνα") << true;
    QTest::newRow("10007 Mac Cyrillic") << 10007 << QByteArray("x-mac-cyrillic") << QStringLiteral("Москва") << true;
    QTest::newRow("10029 Mac Central European")
        << 10029 << QByteArray("x-mac-centraleurroman") << QStringLiteral("Łódź, Kraków") << true;
    QTest::newRow("10081 Mac Turkish") << 10081 << QByteArray("x-mac-turkish") << QStringLiteral("İstanbul, Şişli")
                                       << true;
    QTest::newRow("10008 Mac Simplified Chinese")
        << 10008 << QByteArray("GBK") << QStringLiteral("张三 北京市") << false;
    QTest::newRow("10002 Mac Traditional Chinese") << 10002 << QByteArray("Big5") << QStringLiteral("臺北市") << false;
    QTest::newRow("10001 Mac Japanese") << 10001 << QByteArray("Shift_JIS") << QStringLiteral("東京都") << false;
    QTest::newRow("10003 Mac Korean") << 10003 << QByteArray("windows-949") << QStringLiteral("서울") << false;
    QTest::newRow("1251 Windows Cyrillic") << 1251 << QByteArray("windows-1251") << QStringLiteral("Москва") << true;
    QTest::newRow("866 DOS Cyrillic") << 866 << QByteArray("IBM866") << QStringLiteral("Москва") << true;
}

void TestXlsReader::codePagesRead()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, converter);
    QFETCH(QString, text);
    QFETCH(bool, xlrdReadsIt);
    QStringEncoder encoder(converter.constData());
    const QByteArray bytes = encoder.encode(text);
    // This is checked after encoding, so an unknown converter name and a character the converter
    // cannot encode both fail the row here.
    QVERIFY(encoder.isValid() && !encoder.hasError());
    const QString path = fixture(QStringLiteral("code_page_%1.xls").arg(codePage));
    // The same bytes serve as the sheet name and as cell A1, so both are checked against the
    // original text.
    QVERIFY(writeCompoundFile(path, CraftedWorkbooks::biff5InCodePage(quint16(codePage), bytes, bytes), "Book"));
    const QList<XlsSheet> sheets = XlsReader::readFile(path);
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets.first().name(), text);
    QCOMPARE(sheets.first().text(0, 0), text);
    // Only code pages that Python has a codec for are sent on to xlrd. The Apple Chinese, Japanese
    // and Korean rows are checked by our reader alone.
    if (xlrdReadsIt)
        XlsOracle::compareWithXlrd(path);
}

// Some writers declare a number format's text longer than they store it. The characters that are
// there make the format; with none there, the cell shows in the general format. 39510 is 2008-03-03.
void TestXlsReader::shortFormatTextsRead_data()
{
    using namespace Biff;
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("formatText");
    QTest::addColumn<QString>("expected");
    const QByteArray date("yyyy-mm-dd");
    const QString asDate = QStringLiteral("2008-03-03");
    const QString asNumber = QStringLiteral("39510");
    // yyyy-mm-dd is 10 characters. It is declared as 11 here, so exactly one byte is missing.
    QTest::newRow("one byte short") << 0x0600 << u16(11) + u8(0) + date << asDate;
    QTest::newRow("half a two-byte character short")
        << 0x0600 << u16(10) + u8(1) + characters(QString::fromLatin1(date), true).chopped(1) << asDate;
    // Only 4 of the 6 declared characters are held. 0.00 is no date format, so the serial shows as
    // a number.
    QTest::newRow("a number format cut short") << 0x0600 << u16(6) + u8(0) + "0.00" << asNumber;
    QTest::newRow("count and options, no characters") << 0x0600 << u16(10) + u8(0) << asNumber;
    QTest::newRow("rich-text count cut off") << 0x0600 << u16(10) + u8(0x08) + u8(1) << asNumber;
    QTest::newRow("no text at all") << 0x0600 << QByteArray() << asNumber;
    // The Excel 5.0/95 rows carry a one-byte count before the text and no option byte.
    QTest::newRow("Excel 5.0/95, one byte short") << 0x0500 << u8(11) + date << asDate;
    QTest::newRow("Excel 5.0/95, count only") << 0x0500 << u8(10) << asNumber;
}

void TestXlsReader::shortFormatTextsRead()
{
    QFETCH(int, version);
    QFETCH(QByteArray, formatText);
    QFETCH(QString, expected);
    const QByteArray stream = CraftedWorkbooks::withFormatText(quint16(version), formatText, 39510);
    // The stream is read directly, without a compound document. The only cell, at 0,0, holds
    // 39510.
    QCOMPARE(XlsReader::readWorkbookStream(stream).first().text(0, 0), expected);
}

// Writers get the shared string table's count wrong. The strings it holds are read, and only a
// cell that refers past them cannot be: whoever reads that cell is told which one and why.
void TestXlsReader::sharedStringCountTooHigh_data()
{
    QTest::addColumn<uint>("declared");
    QTest::addColumn<uint>("missing");
    // missing is the zero-based index that cell A2 refers to. The message counts from one, so with
    // 8 it names the ninth string.
    QTest::newRow("7,668 declared, 7 held") << 7668u << 8u;
    QTest::newRow("15 declared, 7 held") << 15u << 7u;
    QTest::newRow("count right, a cell past it") << 7u << 100000u;
}

void TestXlsReader::sharedStringCountTooHigh()
{
    QFETCH(uint, declared);
    QFETCH(uint, missing);
    const QList<XlsSheet> sheets
        = XlsReader::readWorkbookStream(CraftedWorkbooks::withSharedStringsDeclared(declared, missing));
    const XlsSheet &sheet = sheets.first();
    // Strings before and after the bad reference still read, in row 0 and in row 1 alike.
    QCOMPARE(sheet.text(0, 1), QStringLiteral("中文ABC"));
    QCOMPARE(sheet.text(0, 5), QStringLiteral("after"));
    QCOMPARE(sheet.text(1, 1), QStringLiteral("after"));
    const QString reason
        = QStringLiteral("单元格 A2 引用了第 %1 个共享字符串，但工作簿的共享字符串表只有 7 个。请在 Excel 或 "
                         "WPS 中打开它，另存为 Excel 工作簿（.xlsx），再选择另存的文件")
              .arg(missing + 1);
    // unusableReason gives the text without throwing. SheetTable raises the same text as an
    // AppError once the cell is asked for.
    QCOMPARE(sheet.unusableReason(1, 0), reason);
    try {
        // SheetTable's row 0 is sheet row 1, cell A2 in the message, because SheetTable takes the
        // sheet's first row as the header.
        SheetTable(sheet).textAt(0, 0);
        QFAIL("the cell without its string was read");
    } catch (const AppError &error) {
        QCOMPARE(error.message(), reason);
    }
}

// Excel encrypts a workbook that is only protected against changes with its built-in password,
// and opens it without asking: such a workbook reads as it would unencrypted. RC4 workbooks are
// also decrypted by python3-msoffcrypto-tool and read by xlrd. A password of the user's is refused.
void TestXlsReader::encryptedWorkbooks_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("streamName");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("refusal"); // "" when it reads

    const QByteArray biff8 = CraftedWorkbooks::biff8Cells();
    const QByteArray biff5 = CraftedWorkbooks::biff5Gbk();
    const QString builtIn = QStringLiteral("VelvetSweatshop");
    const QString usersPassword
        = QStringLiteral("工作簿设置了打开密码（已加密），无法读取。请在 Excel 或 WPS 中输入密码打开它，"
                         "取消密码后另存为 Excel 工作簿（.xlsx），再选择另存的文件");
    // excel97 picks the BIFF8 stream stored under Workbook. Otherwise the BIFF5 stream stored
    // under Book is used.
    auto row
        = [&](const char *name, bool excel97, const char *method, const QString &password, const QString &refusal) {
              QTest::newRow(name) << (excel97 ? biff8 : biff5) << QByteArray(excel97 ? "Workbook" : "Book")
                                  << QString::fromLatin1(method) << password << refusal;
          };
    row("XOR, Excel 97-2003", true, "xor", builtIn, {});
    row("XOR, Excel 5.0/95", false, "xor", builtIn, {});
    row("RC4", true, "rc4", builtIn, {});
    row("RC4 CryptoAPI, 40-bit key", true, "cryptoapi40", builtIn, {});
    row("RC4 CryptoAPI, 128-bit key", true, "cryptoapi128", builtIn, {});
    row("XOR, user's password", true, "xor", QStringLiteral("secret"), usersPassword);
    row("XOR, Excel 5.0/95, user's password", false, "xor", QStringLiteral("secret"), usersPassword);
    row("RC4, user's password", true, "rc4", QStringLiteral("secret"), usersPassword);
    row("RC4 CryptoAPI, user's password", true, "cryptoapi128", QStringLiteral("secret"), usersPassword);
}

void TestXlsReader::encryptedWorkbooks()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, streamName);
    QFETCH(QString, method);
    QFETCH(QString, password);
    QFETCH(QString, refusal);
    QString problem;
    // XlsOracle encrypts with the named method and password. An empty result means it failed, and
    // problem says why.
    const QByteArray encrypted = XlsOracle::encryptedStream(plain, method, password, &problem);
    QVERIFY2(!encrypted.isEmpty(), qPrintable(problem));
    // The cells' text is not to be seen in the encrypted stream.
    QVERIFY(plain.contains("label") || plain.contains("text result"));
    QVERIFY(!encrypted.contains("label") && !encrypted.contains("text result"));
    const QString path
        = fixture(QStringLiteral("encrypted_%1_%2_%3.xls").arg(method, password, QString::fromLatin1(streamName)));
    QVERIFY(writeCompoundFile(path, encrypted, streamName.constData()));
    QList<XlsSheet> sheets;
    try {
        sheets = XlsReader::readFile(path);
    } catch (const AppError &error) {
        // A refusal is acceptable only when the row expects one. The message must then contain
        // both the shared phrase and the row's reason.
        QVERIFY2(!refusal.isEmpty(), qPrintable(error.message()));
        QVERIFY2(error.message().contains(UnreadablePhrase) && error.message().contains(refusal),
                 qPrintable(error.message()));
        return;
    }
    QVERIFY2(refusal.isEmpty(), "a workbook with a password of the user's was read");
    // The decrypted workbook must match the plain stream read directly, cell for cell.
    QCOMPARE(XlsOracle::dumpOf(sheets), XlsOracle::dumpOf(XlsReader::readWorkbookStream(plain)));
    // Only the RC4 rows are also decrypted and read by the Python tools.
    if (method != u"xor")
        XlsOracle::compareDecryptedWithXlrd(path, password);
}

// The key and verifier a FILEPASS record keeps: from a real workbook whose password is known, and
// the verifier of Excel's built-in password as openpyxl's sheet-protection hash (the same
// function) computes it.
void TestXlsReader::xorObfuscationMatchesExcel_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("key"); // -1: no reference
    QTest::addColumn<int>("verifier");
    QTest::newRow("a real workbook's") << QByteArray("1950") << 0x499A << 0xCC61;
    QTest::newRow("Excel's built-in password") << QByteArray("VelvetSweatshop") << -1 << 0x9A0A;
}

void TestXlsReader::xorObfuscationMatchesExcel()
{
    QFETCH(QByteArray, password);
    QFETCH(int, key);
    QFETCH(int, verifier);
    // Rows with key -1 skip the key comparison and check only the verifier.
    if (key >= 0)
        QCOMPARE(int(XorObfuscation::key(password)), key);
    QCOMPARE(int(XorObfuscation::verifier(password)), verifier);
}

void TestXlsReader::damagedWorkbookStreamsFail_data()
{
    using namespace Biff;
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("streamName");
    QTest::addColumn<QString>("reason");

    // Builds a workbook with one sheet named Sheet1, lets the row's lambda add records to that
    // sheet by index, and returns the whole stream. The lambda is taken as a generic parameter.
    auto withSheet = [](auto addRecords) {
        BiffTestWorkbook book;
        const int sheet = book.addSheet(QStringLiteral("Sheet1"));
        addRecords(book, sheet);
        return book.stream();
    };
    const QByteArray workbook("Workbook");

    {
        // The same string record appears in this block and the next: once followed by an empty
        // record, once followed by nothing. The string therefore runs out in two different ways.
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
    {
        BiffTestWorkbook book;
        const int sheet = book.addSheet(QStringLiteral("Sheet1"));
        book.addRecord(sheet, 0x0203, cell(0, 0) + f64(1));
        // With the sheet's end record dropped, the stream cut by 3 bytes ends inside its last
        // record. The uncut stream is complete but its sheet never ends.
        book.dropEof(sheet);
        QTest::newRow("record runs past the stream")
            << book.stream().chopped(3) << workbook << QStringLiteral("超出了数据流末尾");
        QTest::newRow("sheet without EOF") << book.stream() << workbook << QStringLiteral("没有结束记录（EOF）");
    }
    {
        BiffTestWorkbook book;
        // 1000000 is far beyond the length of a stream this small.
        book.overrideOffset(book.addSheet(QStringLiteral("Sheet1")), 1000000);
        QTest::newRow("sheet offset past the stream")
            << book.stream() << workbook << QStringLiteral("不在工作簿数据流内");
    }
    {
        BiffTestWorkbook book;
        // Offset 0 points back to the start of the stream, inside the globals.
        book.overrideOffset(book.addSheet(QStringLiteral("Sheet1")), 0);
        QTest::newRow("sheet offset inside the globals") << book.stream() << workbook << QStringLiteral("重叠");
    }
    {
        BiffTestWorkbook book;
        const int first = book.addSheet(QStringLiteral("Sheet1"));
        book.pointAtSameOffset(book.addSheet(QStringLiteral("Sheet2")), first);
        QTest::newRow("two sheets at one offset") << book.stream() << workbook << QStringLiteral("重叠");
    }
    // The record that follows the formula is a number cell, not the string record the formula's
    // result needs.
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
        // Only four value bytes follow the cell address, so the record is shorter than the 14
        // bytes the message asks for.
        book.addRecord(sheet, 0x0203, cell(0, 0) + u32(0));
    }) << workbook << QStringLiteral("至少应有 14 字节");
    {
        BiffTestWorkbook book;
        book.addGlobal(0x002F, u16(1) + QByteArray(52, '\0'));
        book.addSheet(QStringLiteral("Sheet1"));
        QTest::newRow("encryption of an unknown kind")
            << book.stream() << workbook << QStringLiteral("工作簿已加密，其加密方式本程序无法解开");
    }
    // 12345 has no converter. The message also names 10079, with its description added.
    for (const quint16 codePage : {12345, 10079}) {
        BiffTestWorkbook book(0x0500);
        book.addGlobal(0x0042, u16(codePage));
        QTest::addRow("code page %d", codePage)
            << book.stream() << QByteArray("Book")
            << QStringLiteral("工作簿的文字使用代码页 %1，本机没有这种代码页的转换表。请在 Excel 或 WPS 中打开它，"
                              "另存为 Excel 工作簿（.xlsx），再选择另存的文件")
                   .arg(codePage == 10079 ? QStringLiteral("10079（Mac 冰岛文）") : QString::number(codePage));
    }
    QTest::newRow("Excel 4.0 workbook in a compound document")
        << CraftedWorkbooks::oldFileOfKind(0x0409, 0x0100) << workbook
        << QStringLiteral("这是 Excel 4.0 的工作簿文件（BIFF4W），本程序只读取 Excel 2.x-4.0 的单张工作表。请在 Excel");
    QTest::newRow("Excel 3.0 chart in a compound document")
        << CraftedWorkbooks::oldFileOfKind(0x0209, 0x0020) << workbook
        << QStringLiteral("这是 Excel 3.0 的图表或宏表文件（BIFF3），其中没有表格数据");
    // These rows are bare records, not BiffTestWorkbook streams, so each fault stands alone.
    QTest::newRow("no BOF") << record(0x0203, cell(0, 0) + f64(1)) << workbook
                            << QStringLiteral("不是以 BOF 记录开头的");
    QTest::newRow("workspace") << record(0x0809, u16(0x0600) + u16(0x0100) + QByteArray(12, '\0')) << workbook
                               << QStringLiteral("工作区");
    QTest::newRow("unknown BIFF version") << record(0x0809, u16(0x0400) + u16(0x0005) + QByteArray(12, '\0'))
                                          << workbook << QStringLiteral("不支持的 BIFF 版本 0x0400");
    QTest::newRow("globals without EOF") << record(0x0809, u16(0x0600) + u16(0x0005) + QByteArray(12, '\0')) << workbook
                                         << QStringLiteral("意外结束");
    // A valid stream stored under another name, so the reader finds no stream it can use.
    QTest::newRow("no Workbook stream") << CraftedWorkbooks::biff8Cells() << QByteArray("WordDocument")
                                        << QStringLiteral("没有 Workbook 数据流");
}

void TestXlsReader::damagedWorkbookStreamsFail()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, streamName);
    QFETCH(QString, reason);
    const QString path = fixture(QStringLiteral("damaged.xls"));
    // streamName lets rows store BIFF5 streams as Book, and lets one row use a wrong name.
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
    // A size over 4096 makes the quarter cut longer than 1024 bytes, well past the 512-byte
    // header-only row.
    QVERIFY(valid.size() > 4096);
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("文件是空的");
    QTest::newRow("text file named .xls")
        << QByteArray("姓名,联系方式\n张三,13800138000\n") << QStringLiteral("不是 OLE 复合文档");
    QTest::newRow("xlsx named .xls") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + QByteArray(200, 'z')
                                     << QStringLiteral("ZIP");
    QTest::newRow("only the signature") << valid.left(8) << QStringLiteral("复合文档已损坏");
    QTest::newRow("header sector only") << valid.left(512) << QStringLiteral("复合文档已损坏");
    // An empty reason always matches contains(), so these rows only require the shared phrase,
    // whatever fault is found.
    QTest::newRow("cut at a quarter") << valid.left(valid.size() / 4) << QString();
    QTest::newRow("cut in half") << valid.left(valid.size() / 2) << QString();
    QTest::newRow("last sector missing") << valid.left(valid.size() - 512) << QString();
    QTest::newRow("Excel 4.0 workbook") << CraftedWorkbooks::oldFileOfKind(0x0409, 0x0100) << QStringLiteral("BIFF4W");
    QTest::newRow("Excel 2.x worksheet without its EOF")
        << CraftedWorkbooks::biff2Worksheet().chopped(4) << QStringLiteral("意外结束");
    // A BIFF8 stream without its compound document is refused, while the BIFF2 to BIFF4 fixtures
    // read as bare files.
    QTest::newRow("bare Excel 97-2003 stream")
        << CraftedWorkbooks::biff8Cells() << QStringLiteral("没有复合文档外壳的旧版 Excel 数据流");
}

void TestXlsReader::damagedFilesFail()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = fixture(QStringLiteral("damaged file.xls"));
    QVERIFY(TestFiles::write(path, bytes));
    // Each file is read once from disk and once from memory, and both must refuse with the same
    // reason.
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
    // The folder itself is passed as the path. It exists but cannot be opened as a file.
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
        // Each round makes 1 to 8 flips. XOR with a value from 1 to 255 is never 0, so each flip
        // changes its byte.
        const int flips = 1 + int(random.bounded(8));
        for (int i = 0; i < flips; ++i)
            damaged[random.bounded(int(damaged.size()))] ^= char(1 + random.bounded(255));
        try {
            // Reading may succeed. Only AppError is caught, so any other exception escapes and
            // fails the test.
            XlsReader::readBytes(damaged);
        } catch (const AppError &error) {
            QVERIFY2(error.message().contains(UnreadablePhrase), qPrintable(error.message()));
            ++failed;
        }
    }
    // The counts are only reported. No share of refusals is required.
    qInfo("400 damaged copies: %d refused with a clear message, %d read (the flips hit unused bytes or values)", failed,
          400 - failed);
}

QTEST_GUILESS_MAIN(TestXlsReader)
#include "TestXlsReader.moc"
