/*
 * Checks that WorkbookReader chooses a reader by a file's content, not its extension, and that it
 * refuses unreadable files with the expected message. initTestCase writes the fixtures into one
 * temporary folder. The data functions name files there and copy some under misleading names;
 * refusals_data also writes three files of its own. contentPicksTheReader compares
 * WorkbookReader's result with a direct reader through XlsOracle's dump, so the two must agree
 * cell for cell. sheetTableReadsEveryFormat checks SheetTable's name, row count and one cell for
 * each format.
 */
#include "BiffTestWorkbook.h"
#include "CraftedWorkbooks.h"
#include "TestFiles.h"
#include "XlsOracle.h"

#include "data/AppError.h"
#include "spreadsheets/CsvReader.h"
#include "spreadsheets/SheetTable.h"
#include "spreadsheets/WorkbookReader.h"
#include "spreadsheets/XlsReader.h"
#include "spreadsheets/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestWorkbookReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void contentPicksTheReader_data();
    void contentPicksTheReader();
    void refusals_data();
    void refusals();
    void sheetTableReadsEveryFormat_data();
    void sheetTableReadsEveryFormat();

private:
    QString fixture(const QString &name) const { return m_dir.filePath(name); }
    // A copy of a fixture under another name.
    QString copied(const QString &from, const QString &to) const
    {
        // QFile::copy does not replace an existing file, so the target is removed first. A failed
        // copy gives an empty path, which the tests reject with QVERIFY(!path.isEmpty()).
        QFile::remove(fixture(to));
        return QFile::copy(fixture(from), fixture(to)) ? fixture(to) : QString();
    }

    // Holds every fixture for the run. QTemporaryDir removes the folder when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

void TestWorkbookReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString problem;
    QVERIFY2(XlsOracle::writeXlwtFixtures(m_dir.path(), &problem), qPrintable(problem));
    QVERIFY2(XlsOracle::writeXlsxFixtures(m_dir.path(), &problem), qPrintable(problem));
    // The CSV uses CRLF line ends and has an empty line between the two people. The CSV row in
    // sheetTableReadsEveryFormat_data relies on that layout.
    QVERIFY(TestFiles::write(fixture(QStringLiteral("people.csv")),
                             QStringLiteral("姓名,联系方式\r\n张三,13800138000\r\n\r\n李四,\r\n").toUtf8()));
    // What Excel saves for a workbook with a password to open: a compound document holding the
    // encrypted package (and no Workbook stream).
    QVERIFY(writeCompoundFile(fixture(QStringLiteral("encrypted.xlsx")), QByteArray(4096, '\x5A'), "EncryptedPackage"));
    // Excel 2.x-4.0 wrote a worksheet as its bare records, without a compound document around them.
    QVERIFY(TestFiles::write(fixture(QStringLiteral("excel4.xls")), CraftedWorkbooks::biff4Worksheet()));
}

void TestWorkbookReader::contentPicksTheReader_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("readAs");
    QTest::newRow(".xls") << fixture(QStringLiteral("people.xls")) << "xls";
    QTest::newRow(".xlsx") << fixture(QStringLiteral("people.xlsx")) << "xlsx";
    QTest::newRow(".csv") << fixture(QStringLiteral("people.csv")) << "csv";
    // Data functions run after initTestCase, so these copies are made from fixtures that already
    // exist.
    QTest::newRow(".xls content named .xlsx")
        << copied(QStringLiteral("people.xls"), QStringLiteral("renamed.xlsx")) << "xls";
    QTest::newRow(".xlsx content named .xls")
        << copied(QStringLiteral("people.xlsx"), QStringLiteral("renamed.xls")) << "xlsx";
    QTest::newRow(".xlsx content named .csv")
        << copied(QStringLiteral("people.xlsx"), QStringLiteral("renamed.csv")) << "xlsx";
    QTest::newRow("CSV named .txt") << copied(QStringLiteral("people.csv"), QStringLiteral("people.txt")) << "csv";
    QTest::newRow("CSV named .TXT") << copied(QStringLiteral("people.csv"), QStringLiteral("people.TXT")) << "csv";
    QTest::newRow("Excel 4.0 worksheet") << fixture(QStringLiteral("excel4.xls")) << "xls";
    QTest::newRow("Excel 4.0 worksheet named .csv")
        << copied(QStringLiteral("excel4.xls"), QStringLiteral("excel4.csv")) << "xls";
}

void TestWorkbookReader::contentPicksTheReader()
{
    QFETCH(QString, path);
    QFETCH(QString, readAs);
    QVERIFY(!path.isEmpty());
    // readAs names the direct reader to compare with. A CSV file gives a single sheet, which is
    // wrapped in a list to match the other two readers.
    const QList<XlsSheet> direct = readAs == u"xls" ? XlsReader::readFile(path)
        : readAs == u"xlsx"                         ? XlsxReader::readFile(path)
                                                    : QList<XlsSheet>{CsvReader::readFile(path)};
    QCOMPARE(XlsOracle::dumpOf(WorkbookReader::readFile(path)), XlsOracle::dumpOf(direct));
}

void TestWorkbookReader::refusals_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    // Files that only the refusals need are written here, before any row uses them.
    QVERIFY(TestFiles::write(fixture(QStringLiteral("empty.xls")), {}));
    QVERIFY(TestFiles::write(fixture(QStringLiteral("notes.pdf")), "%PDF-1.4"));
    QVERIFY(TestFiles::write(fixture(QStringLiteral("text.xls")), "姓名,联系方式\n"));

    QTest::newRow("password-protected workbook")
        << fixture(QStringLiteral("encrypted.xlsx"))
        << QStringLiteral("“encrypted.xlsx”不是可读取的 Excel 工作簿（.xlsx）：工作簿设有打开密码（已加密）。"
                          "请在 Excel 中打开它，取消密码后另存，再选择另存的文件。");
    QTest::newRow("password-protected workbook named .xls")
        << copied(QStringLiteral("encrypted.xlsx"), QStringLiteral("encrypted.xls"))
        << QStringLiteral("“encrypted.xls”不是可读取的 Excel 工作簿（.xlsx）：工作簿设有打开密码（已加密）。"
                          "请在 Excel 中打开它，取消密码后另存，再选择另存的文件。");
    QTest::newRow("another kind of file")
        << fixture(QStringLiteral("notes.pdf"))
        << QStringLiteral("“notes.pdf”不是可读取的工作簿：只能读取 Excel 工作簿（.xls、.xlsx）和 CSV 文件（.csv）。");
    // A missing path with no extension gets the general message, while gone.xlsx below gets the
    // .xlsx reader's open error.
    QTest::newRow("missing file of no known kind")
        << fixture(QStringLiteral("gone"))
        << QStringLiteral("“gone”不是可读取的工作簿：只能读取 Excel 工作簿（.xls、.xlsx）和 CSV 文件（.csv）。");
    // An .xls the reader cannot take keeps the .xls reader's own message.
    QTest::newRow("empty .xls") << fixture(QStringLiteral("empty.xls"))
                                << QStringLiteral("“empty.xls”不是可读取的 Excel 97-2003 工作簿（.xls）：文件是空的。");
    QTest::newRow("text named .xls") << fixture(QStringLiteral("text.xls"))
                                     << QStringLiteral("“text.xls”不是可读取的 Excel 97-2003 工作簿（.xls）：文件不是 "
                                                       "OLE 复合文档（可能是改了扩展名的其他文件）。");
    QTest::newRow("missing .xlsx") << fixture(QStringLiteral("gone.xlsx"))
                                   << QStringLiteral("“gone.xlsx”不是可读取的 Excel 工作簿（.xlsx）：文件无法打开");
    QTest::newRow(".ods") << fixture(QStringLiteral("open_document.ods"))
                          << QStringLiteral(
                                 "“open_document.ods”不是可读取的 Excel 工作簿（.xlsx）：这是 OpenDocument 格式的文件");
}

void TestWorkbookReader::refusals()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    QVERIFY(!path.isEmpty());
    try {
        WorkbookReader::readFile(path);
        QFAIL("a file that is no readable table was read");
    } catch (const AppError &error) {
        // The expected text only has to be a prefix of the message, so further detail may follow
        // it.
        QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
    }
}

// The import reads through SheetTable; each format gives it the same header and rows.
void TestWorkbookReader::sheetTableReadsEveryFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("secondName");
    QTest::newRow(".xls") << "ragged_table.xls" << QStringLiteral("表一") << 4 << QStringLiteral("乙");
    QTest::newRow(".xlsx") << "people.xlsx" << QStringLiteral("员工名单") << 4 << QStringLiteral("李四");
    // The CSV sheet takes its name from the file. Its three rows are those after the header, and
    // row 1 is the empty line, so the name in that row is empty.
    QTest::newRow(".csv") << "people.csv" << QStringLiteral("people") << 3 << QString();
}

void TestWorkbookReader::sheetTableReadsEveryFormat()
{
    QFETCH(QString, file);
    QFETCH(QString, sheetName);
    QFETCH(int, rowCount);
    QFETCH(QString, secondName);
    // ofFirstSheet chooses the reader itself, so the same call serves all three formats.
    const SheetTable table = SheetTable::ofFirstSheet(fixture(file));
    QCOMPARE(table.sheetName(), sheetName);
    QCOMPARE(table.rowCount(), rowCount);
    QVERIFY(table.hasColumn(QStringLiteral("姓名")));
    QCOMPARE(table.text(1, QStringLiteral("姓名")), secondName);
}

QTEST_GUILESS_MAIN(TestWorkbookReader)
#include "TestWorkbookReader.moc"
