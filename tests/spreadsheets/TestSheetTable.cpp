/*
 * Tests SheetTable, which reads the first sheet of an .xls workbook and looks cells up by header
 * name, and the XlsSheet grid beneath it. Fixtures come from Python's xlwt through XlsOracle, from
 * BiffTestWorkbook records written into a compound file, or are built in memory from cell lists.
 * Data rows are counted from the row after the header. A cell the reader failed on is carried as
 * its error message until it is read.
 */
#include "BiffTestWorkbook.h"
#include "XlsOracle.h"

#include "data/AppError.h"
#include "spreadsheets/SheetTable.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSheetTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsCellsByColumnName_data();
    void readsCellsByColumnName();
    void headerNamesStayAsWritten();
    void missingColumnNamesItself();
    void headerOnlySheetHasNoDataRows();
    void workbookWithoutWorksheetsFails();
    void emptyFirstSheetHasNoColumns();
    void sheetAnswersEveryPlaceFromItsCells_data();
    void sheetAnswersEveryPlaceFromItsCells();
    void unusableCellFailsOnlyWhenRead();

private:
    QString fixture(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestSheetTable::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString problem;
    // Writes the xlwt workbooks that later tests open by name, such as ragged_table.xls and
    // header_only.xls.
    QVERIFY2(XlsOracle::writeXlwtFixtures(m_dir.path(), &problem), qPrintable(problem));
}

// ragged_table.xls: row 0 empty, header in row 1, data rows of different lengths, an empty row,
// and a cell right of the header that no column name reaches.
void TestSheetTable::readsCellsByColumnName_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");
    // Data row 0 is the first row under the header; with the header in sheet row 1, it is sheet
    // row 2.
    QTest::newRow("first row name") << 0 << QStringLiteral("姓名") << QStringLiteral("甲");
    QTest::newRow("mobile number") << 0 << QStringLiteral("联系方式") << QStringLiteral("13900000000");
    QTest::newRow("date cell") << 0 << QStringLiteral("出生日期") << QStringLiteral("1999-09-09");
    QTest::newRow("short row reads empty") << 1 << QStringLiteral("联系方式") << QString();
    QTest::newRow("empty row") << 2 << QStringLiteral("姓名") << QString();
    QTest::newRow("last row") << 3 << QStringLiteral("姓名") << QStringLiteral("丙");
    // rowCount is 4, so row 4 is past the end and reads empty rather than failing.
    QTest::newRow("past the last row") << 4 << QStringLiteral("姓名") << QString();
}

void TestSheetTable::readsCellsByColumnName()
{
    QFETCH(int, row);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    const SheetTable table = SheetTable::ofFirstSheet(fixture(QStringLiteral("ragged_table.xls")));
    QCOMPARE(table.sheetName(), QStringLiteral("表一"));
    QCOMPARE(table.rowCount(), 4);
    QVERIFY(table.hasDataRows());
    QCOMPARE(table.text(row, column), expected);
}

void TestSheetTable::headerNamesStayAsWritten()
{
    const SheetTable table = SheetTable::ofFirstSheet(fixture(QStringLiteral("ragged_table.xls")));
    // 姓名 appears twice, and both stay in the list in header order.
    QCOMPARE(table.columnNames(),
             QStringList({QStringLiteral("姓名"), QStringLiteral("联系方式"), QStringLiteral(" 性别"),
                          QStringLiteral("出生日期"), QStringLiteral("姓名")}));
    // A name with a blank in it is not the name without it.
    QVERIFY(table.hasColumn(QStringLiteral(" 性别")));
    QVERIFY(!table.hasColumn(QStringLiteral("性别")));
}

void TestSheetTable::missingColumnNamesItself()
{
    const SheetTable table = SheetTable::ofFirstSheet(fixture(QStringLiteral("ragged_table.xls")));
    try {
        table.text(0, QStringLiteral("性别"));
        QFAIL("a column missing from the header was read");
    } catch (const AppError &error) {
        // The message quotes the column that was asked for.
        QVERIFY2(error.message().contains(QStringLiteral("“性别”")), qPrintable(error.message()));
    }
}

void TestSheetTable::headerOnlySheetHasNoDataRows()
{
    const SheetTable table = SheetTable::ofFirstSheet(fixture(QStringLiteral("header_only.xls")));
    // 22 header names with no row under them, so rowCount is 0 and hasDataRows is false.
    QCOMPARE(table.columnNames().size(), 22);
    QCOMPARE(table.rowCount(), 0);
    QVERIFY(!table.hasDataRows());
}

void TestSheetTable::workbookWithoutWorksheetsFails()
{
    BiffTestWorkbook book;
    // The only sheet is Chart1, which must not count as a worksheet, as the expected 没有工作表 message
    // shows.
    book.addSheet(QStringLiteral("Chart1"), 2);
    QVERIFY(writeCompoundFile(fixture(QStringLiteral("charts_only.xls")), book.stream()));
    try {
        SheetTable::ofFirstSheet(fixture(QStringLiteral("charts_only.xls")));
        QFAIL("a workbook without worksheets gave a table");
    } catch (const AppError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("没有工作表")), qPrintable(error.message()));
    }
}

void TestSheetTable::emptyFirstSheetHasNoColumns()
{
    BiffTestWorkbook book;
    book.addSheet(QStringLiteral("Empty"));
    const int second = book.addSheet(QStringLiteral("Full"));
    // Only the second sheet gets a cell, at its top left, holding 姓名.
    book.addRecord(second, 0x0204, Biff::cell(0, 0) + Biff::string8(QStringLiteral("姓名"), 2));
    QVERIFY(writeCompoundFile(fixture(QStringLiteral("empty_first.xls")), book.stream()));
    const SheetTable table = SheetTable::ofFirstSheet(fixture(QStringLiteral("empty_first.xls")));
    // The first sheet is taken even though it is empty and a later one holds a header.
    QCOMPARE(table.sheetName(), QStringLiteral("Empty"));
    QVERIFY(table.columnNames().isEmpty());
    QVERIFY(!table.hasDataRows());
    // With no header every column name is missing, so asking for 姓名 throws.
    QVERIFY_THROWS_EXCEPTION(AppError, table.text(0, QStringLiteral("姓名")));
}

// The sheet finds a cell straight away where rows and cells lie side by side and searches
// where they do not: every place of a small grid must read what the cells put there.
void TestSheetTable::sheetAnswersEveryPlaceFromItsCells_data()
{
    QTest::addColumn<QList<XlsSheet::Cell>>("cells");
    // Each cell's text is its own position, e.g. "7,2" for row 7, column 2, so a wrong lookup
    // shows which cell it found.
    auto cell = [](quint32 row, quint16 column) {
        return XlsSheet::Cell{row, column, QStringLiteral("%1,%2").arg(row).arg(column)};
    };
    QTest::newRow("dense") << QList<XlsSheet::Cell>{cell(0, 0), cell(0, 1), cell(1, 0), cell(1, 1)};
    QTest::newRow("first row lower down, rows apart")
        << QList<XlsSheet::Cell>{cell(2, 0), cell(3, 1), cell(7, 0), cell(7, 2), cell(8, 3)};
    QTest::newRow("rows not starting at the first column")
        << QList<XlsSheet::Cell>{cell(0, 2), cell(0, 3), cell(1, 1), cell(1, 4), cell(1, 5)};
    QTest::newRow("one cell far away") << QList<XlsSheet::Cell>{cell(9, 7)};
}

void TestSheetTable::sheetAnswersEveryPlaceFromItsCells()
{
    QFETCH(QList<XlsSheet::Cell>, cells);
    const XlsSheet sheet(QStringLiteral("表"), cells);
    // QHash::value gives an empty QString for places with no cell, which is what the sheet must
    // give there.
    QHash<QPair<int, int>, QString> expected;
    for (const XlsSheet::Cell &cell : cells)
        expected.insert({int(cell.row), int(cell.column)}, cell.text);
    // The scan starts at -1 and goes past the last cell in both directions, so negative and
    // outlying positions must read empty without failing.
    for (int row = -1; row <= 11; ++row) {
        for (int column = -1; column <= 9; ++column)
            QCOMPARE(sheet.text(row, column), expected.value({row, column}));
    }
}

// A cell the reader could not read fails with its reason where it is read, and nowhere else;
// one in the header is named when the column it may have named is asked for.
void TestSheetTable::unusableCellFailsOnlyWhenRead()
{
    const QString badDate = QStringLiteral("单元格 B2 的日期“明天”无效");
    const QString badNumber = QStringLiteral("单元格 C4 的数值“一”无效");
    // The third list holds cells the reader could not read, each with its error message, placed by
    // sheet row and column.
    const SheetTable table(XlsSheet(QStringLiteral("表"),
                                    {{0, 0, QStringLiteral("姓名")},
                                     {0, 1, QStringLiteral("出生日期")},
                                     {0, 2, QStringLiteral("备注")},
                                     {1, 0, QStringLiteral("张三")},
                                     {2, 0, QStringLiteral("李四")}},
                                    {{3, 2, badNumber}, {1, 1, badDate}}));
    // The last data row holds nothing but the unusable cell: it is still a row.
    QCOMPARE(table.rowCount(), 3);
    // Sheet rows 1 to 3 under the header make the 3 data rows; B2, the unusable date, lies in data
    // row 0, yet 姓名 in the same row reads.
    QCOMPARE(table.text(0, QStringLiteral("姓名")), QStringLiteral("张三"));
    QCOMPARE(table.text(0, QStringLiteral("备注")), QString());
    // Data row 1 has nothing under 出生日期, so it reads empty.
    QCOMPARE(table.text(1, QStringLiteral("出生日期")), QString());
    const struct
    {
        int row;
        const char *column;
        QString reason;
    } unusable[] = {{0, "出生日期", badDate}, {2, "备注", badNumber}};
    for (const auto &cell : unusable) {
        try {
            table.text(cell.row, QString::fromUtf8(cell.column));
            QFAIL("an unusable cell was read");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), cell.reason);
        }
    }

    // B1 cannot be read, so the header lacks whatever name it may have held.
    const SheetTable badHeader(
        XlsSheet(QStringLiteral("表"), {{0, 0, QStringLiteral("姓名")}, {1, 0, QStringLiteral("张三")}},
                 {{0, 1, QStringLiteral("单元格 B1 引用了第 9 个共享字符串，但共享字符串只有 2 个")}}));
    // Columns the header does name still read normally.
    QCOMPARE(badHeader.text(0, QStringLiteral("姓名")), QStringLiteral("张三"));
    try {
        badHeader.text(0, QStringLiteral("出生日期"));
        QFAIL("a column the header lacks was read");
    } catch (const AppError &error) {
        // The missing-column message adds the unreadable header cell's reason, as that cell may
        // have named the column.
        QCOMPARE(error.message(),
                 QStringLiteral("Excel 表的标题行中没有“出生日期”列（标题行中有无法读取的单元格：单元格 B1 "
                                "引用了第 9 个共享字符串，但共享字符串只有 2 个）。"));
    }
}

QTEST_GUILESS_MAIN(TestSheetTable)
#include "TestSheetTable.moc"
