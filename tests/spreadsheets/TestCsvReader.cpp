/*
 * Tests CsvReader on byte fixtures written into a temporary folder. Each matchesPythonCsv row is
 * also read by Python's csv module through XlsOracle, which is told the codec and separator that
 * our reader must find alone, and the two dumps must agree line for line. cellTexts pins single
 * cells for rules Python is not asked about. refusedFiles checks that unreadable files raise an
 * AppError that names the file and the reason.
 */
#include "TestFiles.h"
#include "XlsOracle.h"

#include "data/AppError.h"
#include "spreadsheets/CsvReader.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Encodes text in GBK, so the fixture holds Chinese bytes in a legacy encoding that the reader
// must recognise without being told.
QByteArray gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// The UTF-8 byte order mark, put in front of fixtures to check that it is dropped rather than read
// as part of the first cell.
const QByteArray Bom("\xEF\xBB\xBF");

} // namespace

class TestCsvReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matchesPythonCsv_data();
    void matchesPythonCsv();
    void cellTexts_data();
    void cellTexts();
    void sheetIsNamedAfterTheFile();
    void refusedFiles_data();
    void refusedFiles();

private:
    // All rows of a data-driven test reuse one file name in m_dir.
    QString fixture(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestCsvReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestCsvReader::matchesPythonCsv_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QChar>("separator");
    // Python's codec name; utf-8-sig also strips a leading BOM, so one codec serves the rows both
    // with and without it.
    const QString utf8 = QStringLiteral("utf-8-sig");
    const QChar comma(u',');
    const QChar tab(u'\t');
    const QByteArray people
        = QStringLiteral("姓名,联系方式,身份证号码\r\n张三,13800138000,110101198503030012\r\n李四,007,\r\n").toUtf8();

    QTest::newRow("UTF-8 without BOM") << people << utf8 << comma;
    QTest::newRow("UTF-8 with BOM") << Bom + people << utf8 << comma;
    QTest::newRow("GBK") << gbk(QStringLiteral("姓名,性别\r\n张三,男\r\n欧阳娜娜,女\r\n")) << QStringLiteral("gbk")
                         << comma;
    QTest::newRow("tab separated") << QStringLiteral("姓名\t备注\n张三\t有,逗号\n").toUtf8() << utf8 << tab;
    QTest::newRow("quoted separators and doubled quotes")
        << QByteArray("a,\"b,c\",\"say \"\"hi\"\"\",\"\"\n\"x\"\"\",y\n") << utf8 << comma;
    QTest::newRow("line breaks inside quotes")
        << QByteArray("name,address\r\n\"Zhang\",\"line 1\r\nline 2\nline 3\rline 4\"\r\nnext,row\r\n") << utf8
        << comma;
    QTest::newRow("CR, LF and CRLF line ends") << QByteArray("a,b\rc,d\ne,f\r\ng,h") << utf8 << comma;
    QTest::newRow("blank lines are rows") << QByteArray("a,b\n\n\nc,d\n\r\n") << utf8 << comma;
    QTest::newRow("ragged rows and trailing separator") << QByteArray("a,b,c\nd\ne,,f,\n,,\n") << utf8 << comma;
    QTest::newRow("text after a closing quote") << QByteArray("\"ab\"cd,e\n") << utf8 << comma;
    QTest::newRow("quote inside an unquoted field") << QByteArray("a\"b,c\"d\"\n") << utf8 << comma;
    QTest::newRow("quote left open to the end") << QByteArray("a,\"b\nc,d\n") << utf8 << comma;
    QTest::newRow("blanks kept") << QByteArray("  a  , b \n") << utf8 << comma;
    QTest::newRow("four-byte emoji") << QStringLiteral("😀,表情\n").toUtf8() << utf8 << comma;
    // An empty file must give the same dump as Python's csv, which yields no rows for it.
    QTest::newRow("empty file") << QByteArray() << utf8 << comma;
}

void TestCsvReader::matchesPythonCsv()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, codec);
    QFETCH(QChar, separator);
    const QString path = fixture(QStringLiteral("oracle.csv"));
    QVERIFY(TestFiles::write(path, bytes));
    QString problem;
    // Python's csv is given the codec and separator, while our reader gets only the path.
    const QStringList theirs = XlsOracle::csvDump(path, codec, separator, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QStringList ours = XlsOracle::dumpOf({CsvReader::readFile(path)});
    ours.removeFirst(); // the SHEET line
    QVERIFY2(ours == theirs, qPrintable(XlsOracle::firstDifference(ours, theirs)));
}

// Rules stated here rather than taken from Python: the encoding and separator are found without
// being told, and no text is turned into a number or date.
void TestCsvReader::cellTexts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");
    const QByteArray gbkPeople = gbk(QStringLiteral("姓名,联系方式\r\n张三,13800138000\r\n"));
    QTest::newRow("GBK told from UTF-8") << gbkPeople << 1 << 0 << QStringLiteral("张三");
    QTest::newRow("GBK header") << gbkPeople << 0 << 1 << QStringLiteral("联系方式");
    QTest::newRow("BOM is no part of the first name")
        << Bom + QByteArray("name,b\n") << 0 << 0 << QStringLiteral("name");
    // Three tabs against one comma outside quotes, so tab is the separator and row 1 splits into
    // "c" and "d".
    QTest::newRow("tabs outnumber commas") << QByteArray("a\t1,b\tc\nc\td\n") << 1 << 1 << QStringLiteral("d");
    // Two commas against one tab, so the tab stays inside the third field.
    QTest::newRow("commas outnumber tabs") << QByteArray("a,b,c\td\n") << 0 << 2 << QStringLiteral("c\td");
    QTest::newRow("commas inside quotes do not count") << QByteArray("\"a,b,c\"\td\n") << 0 << 1 << QStringLiteral("d");
    QTest::newRow("leading zero stays") << QByteArray("007,1.50\n") << 0 << 0 << QStringLiteral("007");
    QTest::newRow("decimal stays as written") << QByteArray("007,1.50\n") << 0 << 1 << QStringLiteral("1.50");
    QTest::newRow("date stays as written") << QByteArray("2024/2/29\n") << 0 << 0 << QStringLiteral("2024/2/29");
    QTest::newRow("CRLF kept inside quotes") << QByteArray("\"a\r\nb\"\n") << 0 << 0 << QStringLiteral("a\r\nb");
    QTest::newRow("row after a blank line") << QByteArray("h\n\nx\n") << 2 << 0 << QStringLiteral("x");
}

void TestCsvReader::cellTexts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, expected);
    const QString path = fixture(QStringLiteral("texts.csv"));
    QVERIFY(TestFiles::write(path, bytes));
    // row and column count from the file's first line, and no header is skipped: row 0, column 1
    // of the GBK file is the header 联系方式.
    QCOMPARE(CsvReader::readFile(path).text(row, column), expected);
}

void TestCsvReader::sheetIsNamedAfterTheFile()
{
    const QString path = fixture(QStringLiteral("员工名单.2024.csv"));
    QVERIFY(TestFiles::write(path, "a\n"));
    // Only the last suffix is dropped, so ".2024" stays in the name.
    QCOMPARE(CsvReader::readFile(path).name(), QStringLiteral("员工名单.2024"));
}

void TestCsvReader::refusedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    // The length 7 is given because the literal holds a NUL byte, and a bare char pointer would
    // end the array there.
    QVERIFY(TestFiles::write(fixture(QStringLiteral("binary.csv")), QByteArray("a,b\n\0\x01\x02", 7)));
    QVERIFY(TestFiles::write(fixture(QStringLiteral("wide.csv")), QByteArray(16384, ',') + "\n"));
    QTest::newRow("binary data") << "binary.csv" << QStringLiteral("文件中有二进制数据，不是文本文件");
    QTest::newRow("missing file") << "no such file.csv" << QStringLiteral("文件无法打开");
    QTest::newRow("more columns than a sheet has") << "wide.csv" << QStringLiteral("第 1 行的字段超过了 16384 个");
}

void TestCsvReader::refusedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    try {
        CsvReader::readFile(fixture(file));
        QFAIL("a file that is no readable CSV file was read");
    } catch (const AppError &error) {
        // The message must open with the file name in quotes, whatever reason follows.
        QVERIFY2(error.message().startsWith(QStringLiteral("“%1”不是可读取的 CSV 文件（.csv）：").arg(file))
                     && error.message().contains(reason),
                 qPrintable(error.message()));
    }
}

// Runs the tests under a QCoreApplication, as no widgets are used.
QTEST_GUILESS_MAIN(TestCsvReader)
#include "TestCsvReader.moc"
