/*
 * Drives the employee import page end to end through ImportDriver and checks what reaches the
 * database, the grid, the status line and the message log. Fixture workbooks are written once into
 * a temporary directory by initTestCase, partly by a Python script run through XlsOracle and
 * partly record by record here. Most import cases are data-driven over the xls, xlsx and csv
 * formats through a "format" column, which inFormat reads to pick the fixture. Each case builds
 * its own AppFixture, seeds the company, logs in as admin and opens the page before it imports,
 * undoes or leaves.
 */
#include "ImportDriver.h"
#include "BiffTestWorkbook.h"
#include "FullDisk.h"
#include "OtherProcessLock.h"
#include "RecordingMessages.h"
#include "StatementLog.h"
#include "TestFiles.h"
#include "XlsOracle.h"

#include "gui/ui/EventPacer.h"
#include "gui/ui/FileDialog.h"
#include "gui/ui/Messages.h"
#include "data/DMUnt.h"
#include "data/PersonFields.h"
#include "gui/employees/EmployeeListPage.h"
#include "gui/import/ImportCheckDialog.h"
#include "gui/import/ImportPage.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

using namespace PageHelpers;
using PersonFields::Field;

namespace {

// Texts the page shows after a finished import, a refused workbook, an undo with nothing to remove
// and a finished undo; the tests compare them both to the status line and inside the logs below.
const QString kFinished = QStringLiteral("Excel中的数据已经导入完毕！");
const QString kBadFormat = QStringLiteral("Excel格式有误，请确保标题栏中没有空数据和空格！");
const QString kNothingToUndo = QStringLiteral("没有可以回滚的记录！");
const QString kUndone = QStringLiteral("记录已经成功回滚！");

// Each expected log is what RecordingMessages records for one message box: a beep, then the box
// kind as a prefix followed by its text.
const QStringList kFinishedLog = {QStringLiteral("beep"), QStringLiteral("info:") + kFinished};
const QStringList kBadFormatLog = {QStringLiteral("beep"), QStringLiteral("error:") + kBadFormat};
const QStringList kNothingToUndoLog = {QStringLiteral("beep"), QStringLiteral("error:") + kNothingToUndo};
const QStringList kUndoneLog = {QStringLiteral("beep"), QStringLiteral("info:") + kUndone};

// Builds the status text shown while the row of the given name is stored;
// importShutsOutEverythingElse compares it to the status seen at given progress values.
QString storing(const QString &name)
{
    return QStringLiteral("正在导入") + name + QStringLiteral("，请稍候．．．");
}

// The row an import stores for the given cell texts: the department's id, the texts given, and
// NULL for every empty cell (the engine stores an empty text as NULL; every page reads it as "").
QStringList expectedRow(const QHash<QString, QString> &texts, int departmentId)
{
    // One "column=value" line per field, in the order PersonFields::all() gives, so the result can
    // be compared line by line with ImportDriver::storedRow.
    QStringList lines;
    for (const Field &field : PersonFields::all()) {
        // The department column always takes the chosen department's id, whatever the sheet holds,
        // because the import files every row under the picked department.
        QString value;
        if (field.column == PersonFields::departmentColumn())
            value = shown(departmentId);
        else if (texts.contains(field.column))
            value = shown(texts.value(field.column));
        else
            value = QStringLiteral("NULL");
        // A field missing from texts is expected as NULL, so a case only lists the cells its
        // fixture fills.
        lines.append(field.column + QLatin1Char('=') + value);
    }
    return lines;
}

// The rows of the employees fixture that have a name, as they must be stored.
QList<QStringList> employeesRows(int departmentId)
{
    // 张三 fills every business column, so this row checks that each field reaches its own column.
    const QHash<QString, QString> zhang = {
        {col("姓名"), col("张三")},
        {col("性别"), col("男")},
        {col("民族"), col("汉族")},
        {col("政治面貌"), col("中共党员")},
        {col("出生日期"), col("1985-03-03")},
        {col("最高学历"), col("本科")},
        {col("户口所在地"), col("北京市海淀区")},
        {col("籍贯"), col("河北保定")},
        {col("身份证号码"), col("110101198503030011")},
        {col("现居住地址"), col("北京市朝阳区建国路1号")},
        {col("联系方式"), col("13800138000")},
        {col("第二联系方式"), col("010-12345678")},
        {col("家庭成员情况"), col("妻子：李梅\n儿子：张小明")},
        {col("职位"), col("工程师")},
        {col("职级"), col("三级")},
        {col("工作履历"), col("2005-2010 某某公司")},
        {col("个人荣誉"), col("优秀员工")},
        {col("学历信息"), col("某某大学 本科")},
        {col("培训信息"), col("安全培训")},
        {col("级别"), col("A")},
        {col("证书编号"), col("ZS0001")},
        {col("发证日期"), col("2008-03-03")},
    };
    // Only the name is trimmed; the mobile number keeps its blanks.
    // Its 民族 cell holds an empty string.
    const QHash<QString, QString> li = {
        {col("姓名"), col("李四")},           {col("性别"), col("女")},
        {col("出生日期"), col("1990-12-31")}, {col("联系方式"), col(" 139 0000 0000 ")},
        {col("发证日期"), col("2010-05-20")},
    };
    // 王五 has only a name, so every other column of his row must come back as NULL.
    const QHash<QString, QString> wang = {{col("姓名"), col("王五")}};
    // The order matches the sheet, which is also the order of the ids the import hands out;
    // callers compare these rows against idsAbove results in that order.
    return {expectedRow(zhang, departmentId), expectedRow(li, departmentId), expectedRow(wang, departmentId)};
}

// A workbook as Excel saves it with a birth date computed by a formula: the FORMULA record
// carries the date's serial number as its cached result in a date-formatted cell. xlwt writes
// formulas without a cached result, so this one is built record by record.
bool writeFormulaWorkbook(const QString &path)
{
    using namespace Biff;
    // BIFF record types for a text cell, a number cell and a formula cell; each record below is
    // one cell of the sheet.
    constexpr quint16 Label = 0x0204;
    constexpr quint16 Number = 0x0203;
    constexpr quint16 Formula = 0x0006;
    BiffTestWorkbook book;
    // The index of the added cell format is what the formula record points to, which makes its
    // cached value read as a date rather than a plain number.
    const quint16 dateXf = quint16(book.addXf(14));
    const int sheet = book.addSheet(QStringLiteral("员工"));
    const QStringList header = PersonFields::businessColumns();
    for (int c = 0; c < header.size(); ++c)
        book.addRecord(sheet, Label, cell(0, quint16(c)) + string8(header.at(c), 2));
    book.addRecord(sheet, Label, cell(1, quint16(header.indexOf(col("姓名")))) + string8(col("赵六"), 2));
    // The contact number is stored as a numeric cell; formulaDateIsStored expects it back as the
    // text 13600000000, so the reader must write such a number without a decimal part or exponent.
    book.addRecord(sheet, Number, cell(1, quint16(header.indexOf(col("联系方式")))) + f64(13600000000.0));
    // The cached result 31109 is the only value the cell carries; formulaDateIsStored expects the
    // import to store it as 1985-03-03.
    book.addRecord(sheet, Formula, formula(1, quint16(header.indexOf(col("出生日期"))), dateXf, f64(31109)));
    return writeCompoundFile(path, book.stream());
}

// The import reads every kind of file the page offers by the same rules: a case that imports runs
// once for each, on the same fixture written in that format.
const QStringList kFormats = {QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("csv")};

void addFormatRows()
{
    // Every case that calls this gets one row per entry of kFormats, tagged by the format, so
    // inFormat can QFETCH the format in its body.
    QTest::addColumn<QString>("format");
    for (const QString &format : kFormats)
        QTest::newRow(qPrintable(format)) << format;
}

} // namespace

// Each slot with a _data twin is run once per row that twin adds; QTest calls initTestCase once
// before all of them, so the fixtures it writes are shared by every case.
class TestImportPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void pageShowsStepsGridAndNote();
    void chooseWorkbook();
    void templateHoldsTheHeaderTheImportReads();
    void templateNeedsAnXlsxName_data();
    void templateNeedsAnXlsxName();
    void pickDepartment();
    void inputsAreChecked_data();
    void inputsAreChecked();

    void storesNamedRowsAsRead_data();
    void storesNamedRowsAsRead();
    void formulaDateIsStored_data();
    void formulaDateIsStored();
    void whatTheImportDoesNotReadCannotStopIt();
    void reorderedHeaderImportsTheSameRows_data();
    void reorderedHeaderImportsTheSameRows();
    void headerOnlySheetStoresNothing_data();
    void headerOnlySheetStoresNothing();
    void rowLoopFailureStoresNothing_data();
    void rowLoopFailureStoresNothing();
    void unreadableWorkbookReachesDefaultErrorBox_data();
    void unreadableWorkbookReachesDefaultErrorBox();
    void firstImportWaitsForAnotherProcessesLock_data();
    void firstImportWaitsForAnotherProcessesLock();
    void databaseFailureIsNoFormatError_data();
    void databaseFailureIsNoFormatError();

    void checkComesBeforeAnythingIsStored_data();
    void checkComesBeforeAnythingIsStored();
    void checkDialogSavesItsList();

    void undoRemovesExactlyTheImport_data();
    void undoRemovesExactlyTheImport();
    void secondImportIsUndoneAlone_data();
    void secondImportIsUndoneAlone();
    void leavingForgetsTheImport_data();
    void leavingForgetsTheImport();
    void importShutsOutEverythingElse_data();
    void importShutsOutEverythingElse();
    void pacedEventsAreHandledFirstAfterAPauseAndAtTheEnd();

private:
    // Every fixture lives in m_dir, so a path built here is valid only after initTestCase has
    // filled the directory.
    QString fixture(const QString &name) const { return m_dir.filePath(name); }
    // The fixture of that name in the format of the running case.
    // Imports the workbook into 研发部, which then holds exactly one new employee with these columns.
    void importsOneRow(const QString &path, const QHash<QString, QString> &columns)
    {
        // A fresh fixture per call keeps the database from earlier cases out; seed leaves one
        // employee, company.veteran, so any id above it was stored by this import.
        AppFixture f;
        const Company company = seed(f.database());
        f.loginAsAdmin();
        ImportDriver d(f);
        d.open();
        RecordingMessages messages;
        d.importFile(path, QStringLiteral("研发部"));
        QCOMPARE(messages.log(), kFinishedLog);
        const QList<int> imported = d.idsAbove(company.veteran);
        // Exactly one new id: the workbook holds one named row, and unnamed rows or unread parts
        // must add nothing.
        QCOMPARE(imported.size(), 1);
        QCOMPARE(d.storedRow(imported.first()), expectedRow(columns, company.research));
    }
    // QFETCH needs a "format" column in the running case's data, so this may only be called from a
    // data-driven case that declares it.
    QString inFormat(const char *name) const
    {
        QFETCH(QString, format);
        return fixture(QLatin1String(name) + QLatin1Char('.') + format);
    }
    // Created with the test object and removed with it; initTestCase checks it is valid before
    // writing anything into it.
    QTemporaryDir m_dir;
};

void TestImportPage::initTestCase()
{
    // Installed before any case runs so that databaseFailureIsNoFormatError can later open a
    // FullDisk::Scope around a single import.
    FullDisk::install();
    QVERIFY(m_dir.isValid());
    QString output;
    QString problem;
    // The script writes the employee fixtures into m_dir; if it fails, problem carries its reason
    // into the failure message and no case can run on missing files.
    QVERIFY2(XlsOracle::runScript(QStringLiteral("employee_fixtures.py"), {m_dir.path()}, {}, &output, &problem),
             qPrintable(problem));
    // Only the .xls formula workbook is built here, since it needs a cached result written record
    // by record.
    QVERIFY(writeFormulaWorkbook(fixture(QStringLiteral("formula_date.xls"))));

    // What the readers refuse: a text file given a workbook's name, a workbook cut in half, and
    // binary data named .csv.
    for (const char *format : {"xls", "xlsx"}) {
        const QString suffix = QLatin1Char('.') + QLatin1String(format);
        QVERIFY(TestFiles::write(fixture(QStringLiteral("renamed") + suffix),
                                 col("姓名,联系方式\n张三,13800138000\n").toUtf8()));
        // The truncated copies are cut from the script's own employees workbooks, so this loop
        // must run after the script; the emptiness check stops a half of nothing from passing as a
        // broken file.
        const QByteArray bytes = TestFiles::contentsOf(fixture(QStringLiteral("employees") + suffix));
        QVERIFY(!bytes.isEmpty());
        QVERIFY(TestFiles::write(fixture(QStringLiteral("truncated") + suffix), bytes.left(bytes.size() / 2)));
    }
    // Sixteen raw bytes with embedded zero bytes under a .csv name; the explicit length keeps the
    // zero bytes that a C string would cut off.
    QVERIFY(TestFiles::write(fixture(QStringLiteral("binary.csv")), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
}

void TestImportPage::pageShowsStepsGridAndNote()
{
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    // The page and its controls are looked up by object name, so these names are part of what the
    // tests rely on.
    QCOMPARE(currentPageName(f), QStringLiteral("TeTS_Import"));
    QCOMPARE(d.control<QLabel>("Label7")->text(), QStringLiteral("批量倒入"));

    // The numbered steps and the undo box, top to bottom, each holding its controls.
    const QStringList titles = {QStringLiteral("第一步"), QStringLiteral("第二步"), QStringLiteral("第三步"),
                                QStringLiteral("如果出现意外 ，请回滚")};
    const QList<QStringList> members
        = {{QStringLiteral("TeExcel"), QStringLiteral("TeSpeedButton4"), QStringLiteral("TBTemplate")},
           {QStringLiteral("TSEBM"), QStringLiteral("TSEBMID"), QStringLiteral("TSBTree")},
           {QStringLiteral("tbImport")},
           {QStringLiteral("TBCancelImport")}};
    // Starting below any real y lets the first box pass; each later box must sit strictly lower
    // than the one before, which proves the top-to-bottom order of the titles list.
    int above = -1;
    for (int i = 0; i < titles.size(); ++i) {
        QGroupBox *box = d.box(titles.at(i));
        QVERIFY2(box, qPrintable(titles.at(i)));
        QVERIFY(box->y() > above);
        above = box->y();
        // findChild searches the box's descendants, so each named control must be placed inside
        // its own step's box, not merely on the page.
        for (const QString &name : members.at(i))
            QVERIFY2(box->findChild<QWidget *>(name), qPrintable(name));
    }
    // The grid and then the note must sit below the last box, the undo box.
    QVERIFY(d.grid()->y() > above);
    QVERIFY(d.control<QPlainTextEdit>("TeRichEdit2")->y() > d.grid()->y());

    QCOMPARE(d.edit("TeExcel")->text(), QStringLiteral("请选择要打开的Excel路径"));
    QVERIFY(d.edit("TeExcel")->isReadOnly());
    QCOMPARE(d.edit("TSEBM")->text(), QStringLiteral("请选择要导入哪个班组"));
    QVERIFY(d.edit("TSEBM")->isReadOnly());
    QVERIFY(d.edit("TSEBMID")->text().isEmpty());
    // The department id edit is hidden and empty until a department is picked; pickDepartment
    // shows it receiving the id.
    QVERIFY(d.edit("TSEBMID")->isHidden());
    for (const char *name : {"TeSpeedButton4", "TSBTree"})
        QCOMPARE(d.control<QPushButton>(name)->text(), QStringLiteral("选择..."));
    QCOMPARE(d.control<QPushButton>("TBTemplate")->text(), QStringLiteral("下载导入模板"));
    QCOMPARE(d.control<QPushButton>("tbImport")->text(), QStringLiteral("导入数据"));
    QCOMPARE(d.control<QPushButton>("TBCancelImport")->text(), QStringLiteral("取消本次导入"));
    QVERIFY(d.picker()->isHidden());
    // The picker starts hidden with a fixed size; pickDepartment shows where it appears.
    QCOMPARE(d.picker()->size(), QSize(149, 210));

    QCOMPARE(d.grid()->model()->objectName(), QStringLiteral("DataSourceIn"));
    // The grid is read-only, so what it shows is always what was stored.
    QCOMPARE(d.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);

    auto *note = d.control<QPlainTextEdit>("TeRichEdit2");
    QVERIFY(note->isReadOnly());
    // Splitting on newlines yields an empty string for each blank line, so the expected list
    // alternates note lines and empty strings.
    QCOMPARE(
        note->toPlainText().split(QLatin1Char('\n')),
        QStringList({QStringLiteral("批量导入说明："), QString(), QStringLiteral("1、请按上述步骤，进行导入操作"),
                     QString(), QStringLiteral("2、如果导入有误，请不要离开本页，直接点击 回滚本次导入 按钮即可"),
                     QString(), QStringLiteral("3、请按照模板进行导入。模板是一个Excel文件，和安装程序在一个目录下"),
                     QString(), QStringLiteral("4、姓名、联系方式 为必填字段，请确保不为空，否则无法导入"), QString(),
                     QStringLiteral("5、出生日期、发证日期的格式为：yyyy-mm-dd,譬如2008-03-03"), QString(),
                     QStringLiteral("6、如果导入有问题，请将Excel中的内容粘贴到文本文件中，然后再从文本文件粘贴回Excel"
                                    "，从而过滤掉多余的格式")}));
}

void TestImportPage::chooseWorkbook()
{
    AppFixture f;
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    // chooseWorkbook works without seeding, since choosing a file touches neither the database nor
    // the department tree.
    const QString path = fixture(QStringLiteral("employees.xls"));
    d.chooseWorkbook(path);
    QCOMPARE(d.edit("TeExcel")->text(), path);

    // The dialog offers the three kinds of file together first, then each alone.
    const QStringList filters = FileDialog::lastFilter().split(QStringLiteral(";;"));
    // Four filters: one combining all three kinds, then xls, xlsx and csv alone in that order,
    // each checked by the pattern its text ends with.
    QCOMPARE(filters.size(), 4);
    QVERIFY2(filters.at(0).endsWith(QStringLiteral("(*.xls *.xlsx *.csv)")), qPrintable(filters.at(0)));
    const QStringList alone = {QStringLiteral("(*.xls)"), QStringLiteral("(*.xlsx)"), QStringLiteral("(*.csv)")};
    for (int i = 0; i < alone.size(); ++i)
        QVERIFY2(filters.at(i + 1).endsWith(alone.at(i)), qPrintable(filters.at(i + 1)));

    // Cancelling the dialog keeps the earlier choice.
    d.chooseWorkbook(QString());
    QCOMPARE(d.edit("TeExcel")->text(), path);
}

// The template is an .xlsx workbook holding the header row the import reads and nothing else;
// its date columns are formatted as dates and the others as text, so what a clerk types stays
// as typed. Imported as it is, it stores nothing.
void TestImportPage::templateHoldsTheHeaderTheImportReads()
{
    AppFixture f;
    const Company company = seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    const QString path = fixture(QStringLiteral("template-saved.xlsx"));
    RecordingMessages messages;
    // The next save dialog answers with this path, so clicking the template button writes the
    // template into m_dir.
    FileDialog::setNextFileName(path);
    clickButton(f, "TBTemplate");
    QCOMPARE(messages.log(), QStringList({QStringLiteral("beep"), QStringLiteral("info:导入模板已经保存！")}));
    // The status names only the file, not its folder.
    QCOMPARE(d.status(), QStringLiteral("导入模板已经保存到“template-saved.xlsx”"));
    // The save dialog offers only the xlsx filter, since the template must be an .xlsx workbook.
    QVERIFY2(FileDialog::lastFilter().endsWith(QStringLiteral("(*.xlsx)")), qPrintable(FileDialog::lastFilter()));

    QString output;
    QString problem;
    QVERIFY2(
        XlsOracle::runScript(QStringLiteral("xlsx_dump.py"), {QStringLiteral("kinds"), path}, {}, &output, &problem),
        qPrintable(problem));
    QStringList expected;
    // The fields and the hire date of the employment period the import starts.
    QStringList header = PersonFields::businessColumns();
    header.append(PersonFields::hireDateColumn());
    for (int c = 0; c < header.size(); ++c)
        expected.append(QStringLiteral("0\t%1\ts\tGeneral\t%2").arg(c).arg(header.at(c)));
    for (int c = 0; c < header.size(); ++c) {
        // The last column, the hire date, counts as a date as well as every field of kind Date;
        // for example, column 0 becomes A with the text format @ unless that field is a date.
        const bool isDate
            = c == header.size() - 1 || PersonFields::find(header.at(c))->kind == PersonFields::Kind::Date;
        expected.append(QStringLiteral("COLUMN\t%1\t%2")
                            .arg(QChar(u'A' + c))
                            .arg(isDate ? QStringLiteral("yyyy-mm-dd") : QStringLiteral("@")));
    }
    QStringList got = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first dump line names the only sheet; the rest must equal the expected list exactly, and
    // firstDifference points at the first line that differs.
    QCOMPARE(got.takeFirst(), QStringLiteral("SHEET\t员工"));
    QVERIFY2(got == expected, qPrintable(XlsOracle::firstDifference(got, expected)));

    messages.clear();
    d.importFile(path, QStringLiteral("研发部"));
    QCOMPARE(messages.log(), kFinishedLog);
    // Imported as saved, the header-only template adds nobody: the veteran from the seed stays the
    // only person.
    QCOMPARE(d.personIds(), QList<int>({company.veteran}));
}

void TestImportPage::templateNeedsAnXlsxName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("log");
    // A cancelled dialog shows nothing at all, while a name not ending in .xlsx is refused with a
    // beep and an error.
    QTest::newRow("dialog cancelled") << QString() << QStringList();
    const QStringList refused
        = {QStringLiteral("beep"), QStringLiteral("error:导入模板是Excel工作簿，文件名须以.xlsx结尾！")};
    QTest::newRow("named .csv") << QStringLiteral("template.csv") << refused;
    QTest::newRow("named .xls") << QStringLiteral("template.xls") << refused;
}

void TestImportPage::templateNeedsAnXlsxName()
{
    QFETCH(QString, name);
    QFETCH(QStringList, log);
    AppFixture f;
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    QTemporaryDir folder;
    RecordingMessages messages;
    // An empty name is passed on unchanged to stand for a cancel; any other name points into a
    // fresh folder, so the check below proves no file was written under a refused name.
    FileDialog::setNextFileName(name.isEmpty() ? name : folder.filePath(name));
    clickButton(f, "TBTemplate");
    QCOMPARE(messages.log(), log);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestImportPage::pickDepartment()
{
    AppFixture f;
    const Company company = seed(f.database());
    // The new department sits under 研发部 and is granted to the admin, so the picker lists it and
    // 研发部 must be expanded to show it.
    const int lab = f.database().addDepartment(company.research, QStringLiteral("实验室"));
    f.database().grant(TestDatabase::adminNumber(), lab);
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    QTreeView *picker = d.picker();
    QLineEdit *name = d.edit("TSEBM");

    clickButton(f, "TSBTree");
    QVERIFY(picker->isVisible());
    // The picker opens just below the department name edit, at the edit's bottom-left corner
    // mapped into page coordinates.
    QCOMPARE(picker->pos(), name->mapTo(d.page(), QPoint(0, name->height())));
    QVERIFY(nodeNamed(picker, QStringLiteral("实验室")).isValid());
    QVERIFY(picker->isExpanded(nodeNamed(picker, QStringLiteral("研发部"))));

    // A double click picks: the name goes to the visible edit, the id to the hidden one, and the
    // picker closes.
    doubleClickItem(picker, nodeNamed(picker, QStringLiteral("实验室")));
    QCOMPARE(name->text(), QStringLiteral("实验室"));
    QCOMPARE(d.edit("TSEBMID")->text(), QString::number(lab));
    QVERIFY(picker->isHidden());

    // A click on the free part of "第二步" hides the picker, and so does Escape; neither picks.
    clickButton(f, "TSBTree");
    QGroupBox *step2 = d.box(QStringLiteral("第二步"));
    // The click lands near the right edge of the box, away from its controls, at half its height.
    QTest::mouseClick(step2, Qt::LeftButton, {}, QPoint(step2->width() - 4, step2->height() / 2));
    QVERIFY(picker->isHidden());
    clickButton(f, "TSBTree");
    QTest::keyClick(picker, Qt::Key_Escape);
    QVERIFY(picker->isHidden());
    QCOMPARE(d.edit("TSEBMID")->text(), QString::number(lab));

    // The root may be picked too.
    d.chooseDepartment(QStringLiteral("总公司"));
    QCOMPARE(name->text(), QStringLiteral("总公司"));
    // The root department has id 1; secondImportIsUndoneAlone relies on the same id when it
    // imports into 总公司.
    QCOMPARE(d.edit("TSEBMID")->text(), QStringLiteral("1"));
}

void TestImportPage::inputsAreChecked_data()
{
    QTest::addColumn<bool>("chooseWorkbook");
    QTest::addColumn<bool>("chooseDepartment");
    QTest::addColumn<QString>("error");
    // The workbook is checked first: with nothing chosen the workbook's message wins over the
    // department's.
    QTest::newRow("nothing chosen") << false << false << QStringLiteral("请选择需要导入数据的Excel！");
    QTest::newRow("no workbook") << false << true << QStringLiteral("请选择需要导入数据的Excel！");
    QTest::newRow("no department") << true << false << QStringLiteral("请选择需要导入哪个班组");
}

void TestImportPage::inputsAreChecked()
{
    QFETCH(bool, chooseWorkbook);
    QFETCH(bool, chooseDepartment);
    QFETCH(QString, error);
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    if (chooseWorkbook)
        d.chooseWorkbook(fixture(QStringLiteral("employees.xls")));
    if (chooseDepartment)
        d.chooseDepartment(QStringLiteral("研发部"));
    RecordingMessages messages;
    d.import();
    QCOMPARE(messages.log(), QStringList({QStringLiteral("beep"), QStringLiteral("error:") + error}));
    // Only the seed's employee is in Person, so a refused import stored nothing.
    QCOMPARE(f.database().count(QStringLiteral("Person")), 1);
}

void TestImportPage::storesNamedRowsAsRead_data()
{
    addFormatRows();
}

void TestImportPage::storesNamedRowsAsRead()
{
    AppFixture f;
    const Company company = seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    RecordingMessages messages;
    d.importFile(inFormat("employees"), QStringLiteral("研发部"));

    QCOMPARE(messages.log(), kFinishedLog);
    QCOMPARE(d.status(), kFinished);
    const QList<int> imported = d.idsAbove(company.veteran);
    // Six data rows in the fixture but three with a name; the other rows are skipped without
    // error.
    QCOMPARE(imported.size(), 3);
    // importedCount is what a later undo would remove, here all three new rows.
    QCOMPARE(d.page()->importedCount(), 3);
    const QList<QStringList> expected = employeesRows(company.research);
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(d.storedRow(imported.at(i)), expected.at(i));

    // The grid shows exactly the imported rows, in the columns and widths of the field table.
    QCOMPARE(d.gridColumns(),
             QStringList({col("姓名"), col("性别"), col("民族"), col("政治面貌"), col("出生日期"), col("最高学历"),
                          col("身份证号码"), col("联系方式")}));
    const int standard = d.grid()->horizontalHeader()->defaultSectionSize();
    // Widths follow the field table; 政治面貌 has no width of its own, so it takes the header's
    // default section size.
    QCOMPARE(d.gridWidths(), QList<int>({110, 80, 50, standard, 120, 80, 150, 180}));
    QCOMPARE(d.gridColumn(col("姓名")), QStringList({col("张三"), col("李四"), col("王五")}));
    // The grid shows the mobile with its blanks, as stored, and an empty cell where the row has no
    // value.
    QCOMPARE(d.gridColumn(col("联系方式")), QStringList({col("13800138000"), col(" 139 0000 0000 "), QString()}));
    QCOMPARE(d.gridColumn(col("出生日期")), QStringList({col("1985-03-03"), col("1990-12-31"), QString()}));
}

// CSV holds no formulas.
void TestImportPage::formulaDateIsStored_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("xls") << QStringLiteral("xls");
    QTest::newRow("xlsx") << QStringLiteral("xlsx");
}

void TestImportPage::formulaDateIsStored()
{
    // No _data rows for csv, so inFormat only ever resolves to formula_date.xls or
    // formula_date.xlsx here.
    importsOneRow(
        inFormat("formula_date"),
        {{col("姓名"), col("赵六")}, {col("联系方式"), col("13600000000")}, {col("出生日期"), col("1985-03-03")}});
}

// The first sheet holds an unusable number in a column the import has no field for and an
// unusable date in a row without a name; the second sheet is broken XML and the third has no
// part. None of them is read, and the named row is stored.
void TestImportPage::whatTheImportDoesNotReadCannotStopIt()
{
    // Called with a fixed .xlsx path, since this case has no format column for inFormat to read.
    importsOneRow(
        fixture(QStringLiteral("unusable_elsewhere.xlsx")),
        {{col("姓名"), col("张三")}, {col("联系方式"), col("13800138000")}, {col("出生日期"), col("1985-03-03")}});
}

void TestImportPage::reorderedHeaderImportsTheSameRows_data()
{
    addFormatRows();
}

void TestImportPage::reorderedHeaderImportsTheSameRows()
{
    AppFixture f;
    const Company company = seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    RecordingMessages messages;
    d.importFile(inFormat("reordered"), QStringLiteral("研发部"));
    QCOMPARE(messages.log(), kFinishedLog);
    // The rows come back in the same column order as employeesRows, so the header's column order
    // does not change what is stored.
    QCOMPARE(d.storedRows(d.idsAbove(company.veteran)), employeesRows(company.research));
}

void TestImportPage::headerOnlySheetStoresNothing_data()
{
    addFormatRows();
}

void TestImportPage::headerOnlySheetStoresNothing()
{
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    RecordingMessages messages;
    d.importFile(inFormat("header_only"), QStringLiteral("研发部"));
    QCOMPARE(messages.log(), kFinishedLog);
    QCOMPARE(d.status(), kFinished);
    // A header without data rows ends as a normal finished import, yet the database still holds
    // only the seed's employee.
    QCOMPARE(f.database().count(QStringLiteral("Person")), 1);
    QCOMPARE(d.page()->importedCount(), 0);
    QCOMPARE(d.grid()->model()->rowCount(), 0);
    // The grid still sets up its eight columns even with no rows.
    QCOMPARE(d.gridColumns().size(), 8);

    messages.clear();
    d.undo();
    // With nothing imported there is nothing to undo, and the undo says so instead of succeeding
    // silently.
    QCOMPARE(messages.log(), kNothingToUndoLog);
}

// A workbook that fails inside the row loop leaves nothing of itself behind, whatever row fails;
// the rows of an import before it stay, and the grid keeps the failed workbook's preview.
void TestImportPage::rowLoopFailureStoresNothing_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("workbook");
    QTest::addColumn<QString>("statusStart");
    QTest::addColumn<QString>("reasonMentions");
    QTest::addColumn<QString>("previewFirst");
    struct Case
    {
        const char *tag;
        const char *fixture;
        QString statusStart;
        QString reasonMentions;
        QString previewFirst;
    };
    // Each case names its fixture without suffix, the start of the status and a text the reason
    // must contain; 第11行 for a bad date in data row 10 shows that sheet rows are counted with the
    // header row included.
    const QList<Case> cases = {
        {"bad date in row 10 of 20", "bad_date", col("第11行“出生日期”列有误："), col("1985年3月3日"), col("员工01")},
        {"header below an empty row", "late_header", col("第4行“发证日期”列有误："), col("2001-02-30"), col("赵一")},
    };
    // Both cases run once per format, tagged for example "csv bad_date" style by format then tag;
    // the extra row below exists only for xlsx.
    for (const QString &format : kFormats) {
        for (const Case &c : cases)
            QTest::addRow("%s %s", qPrintable(format), c.tag)
                << format << QLatin1String(c.fixture) + QLatin1Char('.') + format << c.statusStart << c.reasonMentions
                << c.previewFirst;
    }
    // A date cell the reader could not read: the workbook opens, and the row that needs it fails.
    QTest::newRow("xlsx unusable date cell")
        << QStringLiteral("xlsx") << QStringLiteral("unusable_birth_date.xlsx") << col("第3行“出生日期”列有误：")
        << col("单元格 E3 的日期“明天”无效") << col("张三");
}

void TestImportPage::rowLoopFailureStoresNothing()
{
    QFETCH(QString, workbook);
    QFETCH(QString, statusStart);
    QFETCH(QString, reasonMentions);
    QFETCH(QString, previewFirst);
    AppFixture f;
    const Company company = seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    RecordingMessages messages;
    // A first import is made so that the failed one has earlier rows to leave untouched and an
    // undo to keep from touching them.
    d.importFile(inFormat("employees"), QStringLiteral("研发部"));
    const QList<int> before = d.personIds();
    messages.clear();
    // The workbooks repeat the employees just imported; the clerk imports them all the same.
    d.answerChecksWith(QStringLiteral("TBImportAll"));
    d.chooseWorkbook(fixture(workbook));
    d.import();
    QCOMPARE(messages.log(), kBadFormatLog);
    QVERIFY2(d.status().startsWith(statusStart), qPrintable(d.status()));
    QVERIFY2(d.status().contains(reasonMentions), qPrintable(d.status()));
    // The failed workbook stored no row, not even the rows before the failing one.
    QCOMPARE(d.personIds(), before);
    QCOMPARE(d.page()->importedCount(), 0);
    // The grid's first name comes from the failed workbook, so the preview is filled before the
    // row loop fails.
    QCOMPARE(d.gridColumn(col("姓名")).value(0), previewFirst);

    messages.clear();
    // The failure also forgets the first import's undo: the undo finds nothing and the first rows
    // stay.
    d.undo();
    QCOMPARE(messages.log(), kNothingToUndoLog);
    QCOMPARE(d.personIds(), before);

    // The failed transaction is over: the next import stores and can be undone.
    messages.clear();
    d.chooseWorkbook(inFormat("employees"));
    d.import();
    QCOMPARE(messages.log(), kFinishedLog);
    // A new import after the failure stores its three rows, which shows the failed transaction did
    // not stay open.
    QCOMPARE(d.idsAbove(before.last()).size(), 3);
    QCOMPARE(d.storedRows(d.idsAbove(before.last())), employeesRows(company.research));
}

void TestImportPage::unreadableWorkbookReachesDefaultErrorBox_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("workbook");
    QTest::addColumn<QString>("readAs");
    QTest::addColumn<QString>("reason");
    const QString xls = QStringLiteral("Excel 97-2003 工作簿（.xls）");
    const QString xlsx = QStringLiteral("Excel 工作簿（.xlsx）");
    QTest::newRow("text file renamed .xls") << "xls" << QStringLiteral("renamed.xls") << xls << col("改了扩展名");
    QTest::newRow("truncated .xls") << "xls" << QStringLiteral("truncated.xls") << xls << QString();
    QTest::newRow("text file renamed .xlsx") << "xlsx" << QStringLiteral("renamed.xlsx") << xlsx << col("改了扩展名");
    QTest::newRow("truncated .xlsx") << "xlsx" << QStringLiteral("truncated.xlsx") << xlsx << col("已损坏或不完整");
    QTest::newRow("first sheet without its part")
        << "xlsx" << QStringLiteral("first_sheet_missing.xlsx") << xlsx
        << col("要读取的第一个工作表“员工”的部件“xl/worksheets/gone.xml”不在压缩包中");
    QTest::newRow("binary data named .csv")
        << "csv" << QStringLiteral("binary.csv") << QStringLiteral("CSV 文件（.csv）") << col("二进制数据");
}

void TestImportPage::unreadableWorkbookReachesDefaultErrorBox()
{
    QFETCH(QString, workbook);
    QFETCH(QString, readAs);
    QFETCH(QString, reason);
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    RecordingMessages messages;
    d.importFile(inFormat("employees"), QStringLiteral("研发部"));
    const QList<int> before = d.personIds();
    messages.clear();
    d.chooseWorkbook(fixture(workbook));
    d.import();
    // An unreadable file gives one box and no beep, in the application's default error box rather
    // than the page's own format message.
    QCOMPARE(messages.log().size(), 1);
    const QString shownText = messages.log().first();
    // The text names the file and the kind it was read as; some rows carry an empty reason, which
    // any text contains.
    QVERIFY2(shownText.startsWith(QStringLiteral("apperror:“%1”不是可读取的 %2：").arg(workbook, readAs)),
             qPrintable(shownText));
    QVERIFY2(shownText.contains(reason), qPrintable(shownText));
    QCOMPARE(d.personIds(), before);
    QCOMPARE(d.page()->importedCount(), 0);
    // The page is usable again.
    QVERIFY(d.control<QPushButton>("tbImport")->isEnabled());
    // The navigation button outside the page is enabled again, so nothing stays locked after the
    // read fails.
    QVERIFY(f.find<QPushButton>(QStringLiteral("TeBtn_LMMy"))->isEnabled());

    messages.clear();
    d.undo();
    QCOMPARE(messages.log(), kNothingToUndoLog);
}

// Another program holds the write lock for a moment when the session's first import starts: the
// import waits for it, as later imports always did, instead of failing at once.
void TestImportPage::firstImportWaitsForAnotherProcessesLock_data()
{
    addFormatRows();
}

void TestImportPage::firstImportWaitsForAnotherProcessesLock()
{
    // A lock held by another process needs a database file on disk, so the case is skipped
    // otherwise.
    SKIP_UNLESS_FILE_DATABASE();
    AppFixture f;
    const Company company = seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    d.chooseWorkbook(inFormat("employees"));
    d.chooseDepartment(QStringLiteral("研发部"));
    RecordingMessages messages;
    // The lock is taken before the import starts and released after a delay; lock.ok() only
    // confirms it was held.
    OtherProcessLock lock(f.database().path(), 1500);
    QVERIFY2(lock.ok(), "the other process did not get the lock");
    d.import();

    QCOMPARE(messages.log(), kFinishedLog);
    // The import finished while the lock was held at its start, so it must have waited rather than
    // failed at once.
    QVERIFY(lock.waitReleased());
    QCOMPARE(d.idsAbove(company.veteran).size(), 3);
    QCOMPARE(d.page()->importedCount(), 3);
}

// The disk is full when the rows are committed: the user is told so in the default error box, not
// with the message about the workbook's format, and nothing is stored.
void TestImportPage::databaseFailureIsNoFormatError_data()
{
    addFormatRows();
}

void TestImportPage::databaseFailureIsNoFormatError()
{
    // A full disk can only be simulated for a database kept in a file.
    SKIP_UNLESS_FILE_DATABASE();
    AppFixture f;
    const Company company = seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    d.chooseWorkbook(inFormat("employees"));
    d.chooseDepartment(QStringLiteral("研发部"));
    RecordingMessages messages;
    {
        // The scope makes the disk look full only for the import inside the braces; leaving it
        // frees the disk for the retry below.
        const FullDisk::Scope full;
        d.import();
    }

    QCOMPARE(messages.entries().size(), 1);
    // The full disk is reported as an application error, not as the page's beep and format error.
    QCOMPARE(messages.entries().first().kind, Messages::Kind::ApplicationError);
    // The default error box adds its full stop, as to every message.
    QCOMPARE(messages.entries().first().text,
             QStringLiteral("存放数据库的磁盘已满，本次操作没有完成。请腾出磁盘空间后再试。."));
    // Neither the raw database error text nor the format message reaches the status line.
    QVERIFY(!d.status().contains(QStringLiteral("rollback")));
    QVERIFY(d.status() != kBadFormat);
    QVERIFY(d.idsAbove(company.veteran).isEmpty());
    QCOMPARE(d.page()->importedCount(), 0);
    QVERIFY(!d.page()->isImporting());
    // The transaction on AC_SMS is closed and the page no longer importing, which lets the next
    // import start cleanly.
    QVERIFY(!f.app().dataModule().AC_SMS.inTransaction());

    // The next import, with room on the disk again, stores the rows.
    messages.clear();
    // The same choices are still in place, so import can be called again without choosing the
    // workbook or department.
    d.import();
    QCOMPARE(messages.log(), kFinishedLog);
    QCOMPARE(d.idsAbove(company.veteran).size(), 3);
}

namespace {

// What the duplicates fixture finds against a database holding 老张 and 老李 (who left).
const QStringList kDuplicatesCheck = {
    QStringLiteral("3|身份证号码|身份证号码的校验码不符：按前17位计算，最后一位应为“7”，请核对号码。|"),
    QStringLiteral("4|身份证号码|与第2行的身份证号码相同。|"),
    QStringLiteral("5|身份证号码|身份证号码已是已有员工的号码。|老张（研发部）"),
    QStringLiteral("6|联系方式|联系方式与已有员工相同。|老李（研发部，已离职）"),
};

// 老张 holds the number 11010519491231002X, 老李 (who left) the mobile 13700000002.
void addEmployeesOnRecord(TestDatabase &db, int departmentId)
{
    // 老张 is active; his id card number is the one the duplicates fixture repeats in row 5.
    db.addPerson({{col("姓名"), col("老张")},
                  {QStringLiteral("BMID"), departmentId},
                  {col("身份证号码"), QStringLiteral("11010519491231002X")},
                  {col("联系方式"), QStringLiteral("13700000001")}});
    const int li = db.addPerson({{col("姓名"), col("老李")},
                                 {QStringLiteral("BMID"), departmentId},
                                 {col("身份证号码"), QStringLiteral("110105194912310011")},
                                 {col("联系方式"), QStringLiteral("13700000002")}});
    // Setting a leave date marks 老李 as left, which the check names in its last column beside his
    // department.
    db.exec(QStringLiteral("update Person set 离职日期 = '2024-03-31' where id = ?"), {li});
}

} // namespace

void TestImportPage::checkComesBeforeAnythingIsStored_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("stored");
    // The names of all six data rows in sheet order; skipping the flagged rows 3 to 6 leaves 赵一
    // and 吴六.
    const QStringList all{col("赵一"), col("钱二"), col("孙三"), col("李四"), col("周五"), col("吴六")};
    for (const QString &format : kFormats) {
        QTest::addRow("%s skip these rows", qPrintable(format))
            << format << QStringLiteral("TBSkipRows") << QStringList{col("赵一"), col("吴六")};
        QTest::addRow("%s import all", qPrintable(format)) << format << QStringLiteral("TBImportAll") << all;
        QTest::addRow("%s cancel", qPrintable(format)) << format << QStringLiteral("TBCancelCheck") << QStringList();
    }
}

// The sheet's problems are listed before anything of it is stored; each answer stores what it
// says, all in one go, and the undo after a partial import removes exactly what it stored.
void TestImportPage::checkComesBeforeAnythingIsStored()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, stored);
    AppFixture f;
    const Company company = seed(f.database());
    addEmployeesOnRecord(f.database(), company.research);
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    const QList<int> before = d.personIds();
    int countWhileAsked = -1;
    // onCheck runs while the dialog is open, so the count it takes must equal the count before the
    // import: nothing is stored before the answer.
    d.onCheck = [&](TImportCheckFrm &) { countWhileAsked = f.database().count(QStringLiteral("Person")); };
    d.answerChecksWith(answer);
    RecordingMessages messages;
    d.importFile(inFormat("duplicates"), QStringLiteral("研发部"));

    // One dialog only, listing exactly the four problems in kDuplicatesCheck.
    QCOMPARE(d.checksShown(), QList<QStringList>{kDuplicatesCheck});
    QCOMPARE(countWhileAsked, before.size());
    const QList<int> added = d.idsAbove(before.last());
    QStringList names;
    for (int id : added)
        names.append(f.database().scalar(QStringLiteral("select 姓名 from Person where id = ?"), {id}).toString());
    QCOMPARE(names, stored);
    QCOMPARE(d.page()->importedCount(), stored.size());
    // A cancel shows no box, stores nothing and leaves nothing to undo.
    if (stored.isEmpty()) {
        QCOMPARE(messages.log(), QStringList());
        QCOMPARE(d.status(), QStringLiteral("导入已取消，没有导入任何数据。"));
        messages.clear();
        d.undo();
        QCOMPARE(messages.log(), kNothingToUndoLog);
        QCOMPARE(d.personIds(), before);
        return;
    }
    QCOMPARE(messages.log(), kFinishedLog);
    QCOMPARE(d.gridColumn(col("姓名")), stored);
    // Numbers are stored in the form they are compared in.
    QCOMPARE(
        f.database().scalar(QStringLiteral("select 身份证号码 from Person where 姓名 = ?"), {col("吴六")}).toString(),
        QStringLiteral("110101199003070118"));
    // Each stored employee gets one open employment period, so the count equals the number of
    // stored names.
    QCOMPARE(f.database().count(QStringLiteral("EmploymentPeriod"),
                                QStringLiteral("personId > ? and leaveDate is null"), {before.last()}),
             stored.size());

    messages.clear();
    d.undo();
    QCOMPARE(messages.log(), kUndoneLog);
    QCOMPARE(d.personIds(), before);
    // The undo removes the employment periods along with the people.
    QCOMPARE(f.database().count(QStringLiteral("EmploymentPeriod"), QStringLiteral("personId > ?"), {before.last()}),
             0);
}

// The dialog's names, texts and list; the list saved as CSV while the dialog stays open.
void TestImportPage::checkDialogSavesItsList()
{
    AppFixture f;
    const Company company = seed(f.database());
    addEmployeesOnRecord(f.database(), company.research);
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    const QString path = fixture(QStringLiteral("check-list.csv"));
    RecordingMessages messages;
    QStringList captions;
    QStringList buttons;
    QString summary;
    bool cancelIsDefault = false;
    bool openAfterSaving = false;
    // The handler runs while the dialog is open; it records its texts and then saves the list
    // without closing it.
    d.onCheck = [&](TImportCheckFrm &dialog) {
        QCOMPARE(dialog.objectName(), QStringLiteral("TImportCheckFrm"));
        auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("TLVImportCheck"));
        for (int column = 0; column < list->columnCount(); ++column)
            captions.append(list->headerItem()->text(column));
        for (const char *name : {"TBSkipRows", "TBImportAll", "TBCancelCheck", "TBSaveCheck"})
            buttons.append(dialog.findChild<QPushButton *>(QString::fromLatin1(name))->text());
        summary = dialog.findChild<QLabel *>(QStringLiteral("TLImportCheckSummary"))->text();
        cancelIsDefault = dialog.findChild<QPushButton *>(QStringLiteral("TBCancelCheck"))->isDefault();
        FileDialog::setNextFileName(path);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("TBSaveCheck")), Qt::LeftButton);
        // Still open means no result was set, and the consumed file name shows the save dialog was
        // actually asked.
        openAfterSaving = dialog.result() == 0 && !FileDialog::nextFileNamePending();
    };
    d.importFile(fixture(QStringLiteral("duplicates.xlsx")), QStringLiteral("研发部"));

    QCOMPARE(captions, (QStringList{col("行"), col("列"), col("问题"), col("已有员工")}));
    QCOMPARE(buttons, (QStringList{col("跳过这些行"), col("全部导入"), col("取消"), col("保存清单")}));
    // The summary counts four rows and four problems; the rows left after skipping are 6 minus 4,
    // which gives 2.
    QCOMPARE(summary,
             col("工作表中有4行需要核对（共4处），表中的数据还没有导入。\n"
                 "“跳过这些行”只导入其余的2行；“全部导入”按原样导入全部6行；“取消”什么也不导入。"));
    QVERIFY(cancelIsDefault);
    QVERIFY(openAfterSaving);
    QCOMPARE(messages.log(), QStringList{col("info:清单已经保存到“check-list.csv”！")});
    // The saved list read back by Python's csv module: the header and the dialog's rows.
    QString problem;
    const QStringList cells = XlsOracle::csvDump(path, QStringLiteral("utf-8-sig"), QLatin1Char(','), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Five rows of four cells: the header plus the four problems, each with row, column, problem
    // and existing employee.
    QList<QStringList> fields(5, QStringList(4));
    for (const QString &cell : cells) {
        const QStringList parts = cell.split(QLatin1Char('\t'));
        QVERIFY(parts.at(0).toInt() < 5 && parts.at(1).toInt() < 4);
        // Each dumped cell is "row, column, text" split by tabs; the text is joined back from
        // everything after the second tab, so a tab inside a cell is kept.
        fields[parts.at(0).toInt()][parts.at(1).toInt()] = parts.mid(2).join(QLatin1Char('\t'));
    }
    QStringList rows;
    for (const QStringList &row : fields)
        rows.append(row.join(QLatin1Char('|')));
    QCOMPARE(rows, QStringList{col("行|列|问题|已有员工")} + kDuplicatesCheck);
    // Cancelled: nothing stored.
    QCOMPARE(d.page()->importedCount(), 0);
}

void TestImportPage::undoRemovesExactlyTheImport_data()
{
    addFormatRows();
}

void TestImportPage::undoRemovesExactlyTheImport()
{
    AppFixture f;
    const Company company = seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    RecordingMessages messages;
    d.importFile(inFormat("employees"), QStringLiteral("研发部"));
    const QList<int> imported = d.idsAbove(company.veteran);
    QCOMPARE(imported.size(), 3);

    // Another process adds an employee while the page still offers the undo.
    const int outsider
        = f.database().addPerson({{col("姓名"), col("外来员工")}, {QStringLiteral("BMID"), company.research}});

    // Statements on AC_SMS are logged from here on, so only the undo's statements are recorded.
    StatementLog statements(d.data().AC_SMS);
    messages.clear();
    d.undo();
    QCOMPARE(messages.log(), kUndoneLog);
    QCOMPARE(d.personIds(), QList<int>({company.veteran, outsider}));
    QCOMPARE(d.grid()->model()->rowCount(), 0);
    QCOMPARE(d.page()->importedCount(), 0);
    // One statement naming exactly the import's own ids, in one transaction.
    const QList<ExecutedStatement> deletes = statements.starting(QStringLiteral("delete"));
    QCOMPARE(deletes.size(), 1);
    // One placeholder per imported id; the ids bound to them must be exactly the import's, in id
    // order.
    QCOMPARE(deletes.first().sql, QStringLiteral(" delete from Person where id in(:id0,:id1,:id2)"));
    QVERIFY(deletes.first().inTransaction);
    QList<int> named;
    for (const DbParam &param : deletes.first().params)
        named.append(param.value.toInt());
    QCOMPARE(named, imported);

    messages.clear();
    d.undo();
    // A second undo finds nothing: the first one cleared the page's record of the import.
    QCOMPARE(messages.log(), kNothingToUndoLog);
    QCOMPARE(d.personIds(), QList<int>({company.veteran, outsider}));
}

void TestImportPage::secondImportIsUndoneAlone_data()
{
    addFormatRows();
}

void TestImportPage::secondImportIsUndoneAlone()
{
    AppFixture f;
    const Company company = seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    RecordingMessages messages;
    d.importFile(inFormat("employees"), QStringLiteral("研发部"));
    const QList<int> first = d.idsAbove(company.veteran);
    // The second import repeats the first one's number and mobile; imported all the same.
    d.answerChecksWith(QStringLiteral("TBImportAll"));
    d.importFile(inFormat("employees"), QStringLiteral("总公司"));
    // One check dialog with two problems, from the second import repeating the first's rows.
    QCOMPARE(d.checksShown().size(), 1);
    QCOMPARE(d.checksShown().first().size(), 2);
    const QList<int> second = d.idsAbove(first.last());
    // The second import went to 总公司, whose id is 1, so its rows carry that department id.
    QCOMPARE(d.storedRows(second), employeesRows(1));
    QCOMPARE(d.page()->importedCount(), 3);
    // The grid shows only the second import's rows, so the undo that follows applies to them
    // alone.
    QCOMPARE(
        d.gridColumn(QStringLiteral("id")),
        QStringList({QString::number(second.at(0)), QString::number(second.at(1)), QString::number(second.at(2))}));

    messages.clear();
    d.undo();
    QCOMPARE(messages.log(), kUndoneLog);
    // After the undo the first import's rows remain unchanged, with the department they were
    // stored under.
    QCOMPARE(d.personIds(), QList<int>({company.veteran}) + first);
    QCOMPARE(d.storedRows(first), employeesRows(company.research));
}

void TestImportPage::leavingForgetsTheImport_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("showMainWindowAgain");
    for (const QString &format : kFormats) {
        QTest::addRow("%s another page shown", qPrintable(format)) << format << false;
        QTest::addRow("%s main window shown again", qPrintable(format)) << format << true;
    }
}

void TestImportPage::leavingForgetsTheImport()
{
    QFETCH(bool, showMainWindowAgain);
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    const QString path = inFormat("employees");
    RecordingMessages messages;
    d.importFile(path, QStringLiteral("研发部"));
    const QList<int> stored = d.personIds();

    // Two ways to leave: hiding and showing the main window again, or navigating to another page.
    if (showMainWindowAgain) {
        f.mainFrm().hide();
        f.mainFrm().show();
    } else {
        clickButton(f, "TeBtn_LMMy");
    }
    // Leaving clears the imported count, so there is nothing left to undo after coming back.
    QCOMPARE(d.page()->importedCount(), 0);
    d.open();
    // What the page showed stays; only the undo is gone.
    QCOMPARE(d.edit("TeExcel")->text(), path);
    QCOMPARE(d.edit("TSEBM")->text(), QStringLiteral("研发部"));
    QCOMPARE(d.gridColumn(col("姓名")).size(), 3);

    messages.clear();
    d.undo();
    QCOMPARE(messages.log(), kNothingToUndoLog);
    QCOMPARE(d.personIds(), stored);

    // Importing again needs no new choices but the check's.
    messages.clear();
    d.answerChecksWith(QStringLiteral("TBImportAll"));
    // The workbook and department are still chosen; only the check dialog must be answered, since
    // the rows repeat the ones just stored.
    d.import();
    QCOMPARE(messages.log(), kFinishedLog);
    QCOMPARE(d.personIds().size(), stored.size() + 3);
}

// While the rows are stored the window keeps painting, but no control of the page, no
// navigation and no close can interfere.
void TestImportPage::importShutsOutEverythingElse_data()
{
    addFormatRows();
}

void TestImportPage::importShutsOutEverythingElse()
{
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    d.chooseWorkbook(inFormat("employees"));
    d.chooseDepartment(QStringLiteral("研发部"));
    auto *navButton = f.find<QPushButton>(QStringLiteral("TeBtn_LMMy"));

    struct Seen
    {
        int value;
        QString status;
        QStringList enabledControls;
        bool navigationEnabled;
        QString pageAfterNavigating;
        bool closed;
    };
    QList<Seen> seen;
    RecordingMessages messages;
    auto *progress = d.control<QProgressBar>("PBImport");
    // The handler runs inside the import on each progress step; it notes which controls are
    // enabled, then tries to navigate, to switch pages and to close the main window.
    QObject::connect(progress, &QProgressBar::valueChanged, d.page(), [&](int value) {
        Seen now{value, d.status(), {}, navButton->isEnabled(), {}, false};
        for (QWidget *control : d.page()->findChildren<QWidget *>()) {
            // Only buttons, line edits, item views and plain text edits count as controls; labels
            // and group boxes are left out.
            const bool isControl = qobject_cast<QAbstractButton *>(control) || qobject_cast<QLineEdit *>(control)
                || qobject_cast<QAbstractItemView *>(control) || qobject_cast<QPlainTextEdit *>(control);
            if (isControl && control->isEnabled())
                now.enabledControls.append(control->objectName());
        }
        QTest::mouseClick(navButton, Qt::LeftButton);
        f.mainFrm().showPage(f.mainFrm().listPage());
        now.pageAfterNavigating = currentPageName(f);
        now.closed = f.mainFrm().close();
        seen.append(now);
    });
    bool timerRanDuringImport = false;
    // A zero-delay timer only fires if events are processed while the import runs, so this proves
    // the window stays responsive.
    QTimer::singleShot(0, d.page(), [&] { timerRanDuringImport = d.page()->isImporting(); });

    d.import();

    QVERIFY(timerRanDuringImport);
    // Six data rows, three of them with a name.
    QCOMPARE(progress->maximum(), 6);
    QList<int> values;
    for (const Seen &s : seen) {
        values.append(s.value);
        QVERIFY2(s.enabledControls.isEmpty(), qPrintable(s.enabledControls.join(QLatin1Char(','))));
        QVERIFY(!s.navigationEnabled);
        QCOMPARE(s.pageAfterNavigating, QStringLiteral("TeTS_Import"));
        QVERIFY(!s.closed);
    }
    // One step per data row plus the starting 0, giving seven values in order.
    QCOMPARE(values, QList<int>({0, 1, 2, 3, 4, 5, 6}));
    // The status names the row being stored at the progress values given here: 张三 at 2, 李四 at 3,
    // 王五 at 5.
    QCOMPARE(seen.at(2).status, storing(col("张三")));
    QCOMPARE(seen.at(3).status, storing(col("李四")));
    QCOMPARE(seen.at(5).status, storing(col("王五")));

    // Each refused close beeped and asked nothing; then the import ended as usual.
    QCOMPARE(messages.log(), QStringList(7, QStringLiteral("beep")) + kFinishedLog);
    QVERIFY(f.mainFrm().isVisible());
    QCOMPARE(currentPageName(f), QStringLiteral("TeTS_Import"));
    QVERIFY(navButton->isEnabled());
    // After the import every button of the page and the grid are enabled again.
    for (const char *name : {"TeSpeedButton4", "TSBTree", "tbImport", "TBCancelImport"})
        QVERIFY2(d.control<QPushButton>(name)->isEnabled(), name);
    QVERIFY(d.grid()->isEnabled());
}

// The page hands events on after rows at a pace, not after every row: but never so that the first
// row, a row after a pause, or the last row goes unpainted.
void TestImportPage::pacedEventsAreHandledFirstAfterAPauseAndAtTheEnd()
{
    // handled counts the queued calls the pacer has let run; each post queues exactly one.
    int handled = 0;
    QObject receiver;
    auto post = [&] {
        QMetaObject::invokeMethod(
            &receiver, [&] { ++handled; }, Qt::QueuedConnection);
    };
    EventPacer pacer;

    post();
    // The first call after construction processes events at once.
    pacer.handleEvents();
    QCOMPARE(handled, 1);

    post();
    // Sleeping past the interval makes the next call count as one after a pause.
    QThread::msleep(EventPacer::kIntervalMs + 10);
    pacer.handleEvents();
    QCOMPARE(handled, 2);

    post();
    // Passing true is the final call, which processes events whatever time has passed.
    pacer.handleEvents(true);
    QCOMPARE(handled, 3);

    post();
    // Restarting makes the next call count as the first one again.
    pacer.restart();
    pacer.handleEvents();
    QCOMPARE(handled, 4);
}

// Creates the application object the widgets need and runs every private slot of TestImportPage.
QTEST_MAIN(TestImportPage)
#include "TestImportPage.moc"
