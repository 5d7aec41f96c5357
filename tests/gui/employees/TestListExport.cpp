/*
 * Checks the export command of both person lists, the department list and the mobile search,
 * driven through the real main window by an AppFixture. Each test seeds departments, grants and
 * people, logs in, fills a list with showRows, then queues a file name in FileDialog and presses
 * the export button through exportTo. Results are judged by what the clerk is told
 * (RecordingMessages and the status panel), by what the temporary folder holds, and by reading the
 * written file back through XlsOracle with cellsOf. FileDialog's queued answer outlives a single
 * test, so a test that leaves one unused must take it back.
 */
#include "PageHelpers.h"
#include "ReadOnlyFolder.h"
#include "RecordingMessages.h"
#include "TestFiles.h"
#include "XlsOracle.h"

#include "gui/employees/PersonListExport.h"
#include "gui/employees/PersonListView.h"
#include "gui/ui/FileDialog.h"

#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace PageHelpers;

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese column and department names in this file
// compare equal to the program's own strings.
QString col(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Login name of the ordinary user that seed creates; the tests log in with it and the password is
// never used.
const QString kClerk = QStringLiteral("clerk");

// Two granted departments, and a clerk who may see both but edit nothing.
struct Company
{
    // Ids returned by addDepartment, which are needed to place people and to grant access.
    int research = 0;
    int sales = 0;
};

// Both departments hang under parent 1; three people go to 研发部 and one to 市场部, so the 研发部 list
// shows 3 rows and the search for "1" shows all 4, since every mobile number starts with 1.
Company seed(TestDatabase &db)
{
    Company c;
    c.research = db.addDepartment(1, col("研发部"));
    c.sales = db.addDepartment(1, col("市场部"));
    db.addUser(kClerk, QStringLiteral("secret1"), 0, col("文员"));
    // Tests log in as either the admin or the clerk, so both need a grant on both departments, or
    // the lists would come up empty.
    for (const QString &user : {TestDatabase::adminNumber(), kClerk}) {
        db.grant(user, c.research);
        db.grant(user, c.sales);
    }
    // Only 张三 carries an ID number and a birth date; writesTheRowsShownInTheirOrder checks exactly
    // these cells.
    db.addPerson({{col("姓名"), col("张三")},
                  {QStringLiteral("BMID"), c.research},
                  {col("联系方式"), QStringLiteral("13800138000")},
                  {col("身份证号码"), QStringLiteral("110101198503041234")},
                  {col("出生日期"), QStringLiteral("1985-03-04")}});
    db.addPerson({{col("姓名"), col("李四")},
                  {QStringLiteral("BMID"), c.research},
                  {col("联系方式"), QStringLiteral("13900000000")}});
    db.addPerson({{col("姓名"), col("王五")},
                  {QStringLiteral("BMID"), c.research},
                  {col("联系方式"), QStringLiteral("15000000000")}});
    db.addPerson({{col("姓名"), col("赵六")},
                  {QStringLiteral("BMID"), c.sales},
                  {col("联系方式"), QStringLiteral("18600000000")}});
    return c;
}

// Either list with its export button: the department list showing 研发部, or the search
// result of every mobile number starting with "1".
struct ListPage
{
    // Object name of the export button that pageOf hands to clickButton.
    const char *button;
    // Object name of the PersonListView that showRows returns.
    const char *list;
};

ListPage pageOf(const QString &name)
{
    // Any name other than "list" selects the search page.
    return name == u"list" ? ListPage{"TBExportLX", "TLVMyLX"} : ListPage{"TBExportMobile", "TLVMobile"};
}

// The department argument is used only on the list page; the search page always queries "1". The
// caller must already be logged in, since the tree and buttons are found by object name.
PersonListView *showRows(AppFixture &f, const QString &page, const QString &department = col("研发部"))
{
    // Clicking the department node fills TLVMyLX with that department's people.
    if (page == u"list") {
        auto *tree = f.find<QTreeView>(QStringLiteral("TeTVBM"));
        clickItem(tree, nodeNamed(tree, department));
    } else {
        clickButton(f, "TeBtn_QueryEmp");
        f.find<QLineEdit>(QStringLiteral("TSEQuery"))->setText(QStringLiteral("1"));
        clickButton(f, "TBQueryMobile");
    }
    return f.find<PersonListView>(QLatin1String(pageOf(page).list));
}

// The name must be queued before the click, because the click is what asks for the file; an empty
// path is the answer for a cancelled dialog.
void exportTo(AppFixture &f, const QString &page, const QString &path)
{
    FileDialog::setNextFileName(path);
    clickButton(f, pageOf(page).button);
}

// The cells of the written file as an independent reader finds them: text by row and column.
QHash<QPair<int, int>, QString> cellsOf(const QString &path, QString *problem)
{
    QStringList lines;
    if (path.endsWith(QLatin1String(".csv"))) {
        lines = XlsOracle::csvDump(path, QStringLiteral("utf-8-sig"), QLatin1Char(','), problem);
    } else {
        const XlsOracle::Dump dump = XlsOracle::openpyxlDump(path, problem);
        lines = dump.lines;
    }
    QHash<QPair<int, int>, QString> cells;
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 3)
            cells.insert({fields.at(0).toInt(), fields.at(1).toInt()}, fields.at(2));
    }
    return cells;
}

// Hidden entries count too, so a leftover dot-file from an aborted write still shows up beside the
// expected file.
QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Shared data table with one "page" column, for tests that differ only by list.
void addPageRows()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("list") << QStringLiteral("list");
    QTest::newRow("search") << QStringLiteral("search");
}

} // namespace

class TestListExport : public QObject
{
    Q_OBJECT

private slots:
    void buttonsStandBesideTheListCommands();
    void writesTheRowsShownInTheirOrder_data();
    void writesTheRowsShownInTheirOrder();
    void nothingWrittenWhenRefused_data();
    void nothingWrittenWhenRefused();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void longListShowsProgressAndCanStop_data();
    void longListShowsProgressAndCanStop();
};

// "导出(&E)" follows "查询联系人" on the list page, "导出" follows "修改" on the search page; an
// ordinary user, who may change nothing, may export, since that only reads.
void TestListExport::buttonsStandBesideTheListCommands()
{
    AppFixture f;
    seed(f.database());
    f.loginAs(kClerk, 0);
    // Each entry is the page button, the command the export button must follow, the export button
    // and its caption.
    const QList<std::tuple<const char *, const char *, const char *, QString>> buttons
        = {{"TeBtn_LMMy", "TBMyLXQuery", "TBExportLX", col("导出(&E)")},
           {"TeBtn_QueryEmp", "TBUpdateMobile", "TBExportMobile", col("导出")}};
    for (const auto &[page, before, name, caption] : buttons) {
        clickButton(f, page);
        auto *left = f.find<QPushButton>(QLatin1String(before));
        auto *button = f.find<QPushButton>(QLatin1String(name));
        QVERIFY2(button, name);
        QCOMPARE(button->text(), caption);
        QVERIFY2(button->isEnabled(), name);
        // Same parent, same y and a larger x means the button sits on the same row, to the right
        // of its neighbour.
        QCOMPARE(button->parentWidget(), left->parentWidget());
        QCOMPARE(button->y(), left->y());
        QVERIFY(button->x() > left->x());
    }
}

// Three file names per page; the upper-case suffix row expects "名单.XLSX" to be accepted as a
// workbook.
void TestListExport::writesTheRowsShownInTheirOrder_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("name");
    for (const char *page : {"list", "search"}) {
        QTest::addRow("%s xlsx", page) << QString::fromLatin1(page) << QStringLiteral("名单.xlsx");
        QTest::addRow("%s csv", page) << QString::fromLatin1(page) << QStringLiteral("名单.csv");
        QTest::addRow("%s upper-case suffix", page) << QString::fromLatin1(page) << QStringLiteral("名单.XLSX");
    }
}

// The file holds the rows the list shows, in its order (the names' pinyin), every field under
// the name the import reads, and the department's name; the clerk is told how many.
void TestListExport::writesTheRowsShownInTheirOrder()
{
    QFETCH(QString, page);
    QFETCH(QString, name);
    AppFixture f;
    seed(f.database());
    f.loginAs(kClerk, 0);
    PersonListView *list = showRows(f, page);
    const QStringList names = columnTexts(list);
    // 3 people are in 研发部; the search for "1" finds all 4.
    QCOMPARE(names.size(), page == u"list" ? 3 : 4);

    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    RecordingMessages messages;
    exportTo(f, page, path);
    // A beep comes before the info box, and the count in it is the number of rows shown.
    QCOMPARE(messages.log(),
             QStringList({QStringLiteral("beep"), QStringLiteral("info:已经导出%1条记录！").arg(names.size())}));
    QCOMPARE(messagePanel(f), QStringLiteral("已经导出%1条记录到“%2”").arg(names.size()).arg(name));
    // Only the named file may be in the folder; no temporary file may stay beside it.
    QCOMPARE(folderEntries(folder.path()), QStringList({name}));
    // The dialog is offered two filters split by ";;", the workbook first.
    const QStringList filters = FileDialog::lastFilter().split(QStringLiteral(";;"));
    QCOMPARE(filters.size(), 2);
    QVERIFY(filters.at(0).endsWith(QStringLiteral("(*.xlsx)")));
    QVERIFY(filters.at(1).endsWith(QStringLiteral("(*.csv)")));

    QString problem;
    const QHash<QPair<int, int>, QString> cells = cellsOf(path, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The loop reads 23 header cells, so the comparison holds only while businessColumns has 22
    // names, with 班组名称 inserted as the second column.
    QStringList header;
    for (int c = 0; c < 23; ++c)
        header.append(cells.value({0, c}));
    QStringList expectedHeader = PersonFields::businessColumns();
    expectedHeader.insert(1, col("班组名称"));
    QCOMPARE(header, expectedHeader);
    QStringList written;
    // Row r of the file is row r-1 of the list; 赵六 is the only person in 市场部, so the department
    // cell is checked per name.
    for (int r = 1; r <= names.size(); ++r) {
        written.append(cells.value({r, 0}));
        const QString department = cells.value({r, 1});
        QCOMPARE(department, cells.value({r, 0}) == col("赵六") ? col("市场部") : col("研发部"));
    }
    QCOMPARE(written, names);
    // Nothing may follow the last listed row.
    QVERIFY(!cells.contains({names.size() + 1, 0}));
    // Adding 1 skips the header row; columns are looked up by header position, so the check
    // survives reordering of businessColumns. The 18-digit ID number is compared as its full text.
    const int zhang = int(names.indexOf(col("张三"))) + 1;
    QCOMPARE(cells.value({zhang, int(expectedHeader.indexOf(col("身份证号码")))}),
             QStringLiteral("110101198503041234"));
    QCOMPARE(cells.value({zhang, int(expectedHeader.indexOf(col("联系方式")))}), QStringLiteral("13800138000"));
    QCOMPARE(cells.value({zhang, int(expectedHeader.indexOf(col("出生日期")))}), QStringLiteral("1985-03-04"));
}

void TestListExport::nothingWrittenWhenRefused_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<QStringList>("log");
    // Both unsupported suffixes are refused with the same message, .xls included.
    const QStringList wrongName
        = {QStringLiteral("beep"), col("error:只能导出为Excel工作簿（.xlsx）或CSV文件（.csv），请重新输入文件名！")};
    for (const char *page : {"list", "search"}) {
        // An empty name is the cancelled dialog: no message at all.
        QTest::addRow("%s dialog cancelled", page) << QString::fromLatin1(page) << QString() << false << QStringList();
        QTest::addRow("%s named .txt", page)
            << QString::fromLatin1(page) << QStringLiteral("名单.txt") << false << wrongName;
        QTest::addRow("%s named .xls", page)
            << QString::fromLatin1(page) << QStringLiteral("名单.xls") << false << wrongName;
        QTest::addRow("%s nothing listed", page)
            << QString::fromLatin1(page) << QStringLiteral("名单.xlsx") << true
            << QStringList({QStringLiteral("beep"), col("error:没有可以导出的记录！")});
    }
}

void TestListExport::nothingWrittenWhenRefused()
{
    QFETCH(QString, page);
    QFETCH(QString, name);
    QFETCH(bool, emptyList);
    QFETCH(QStringList, log);
    AppFixture f;
    seed(f.database());
    // Deleting every person before login leaves both lists empty, which must refuse before any
    // file is asked for.
    if (emptyList)
        f.database().exec(QStringLiteral("delete from Person"));
    f.loginAsAdmin();
    PersonListView *list = showRows(f, page);
    QCOMPARE(rowCount(list) == 0, emptyList);
    // The status panel is captured so that a refusal can be shown to leave it unchanged.
    const QString status = messagePanel(f);

    QTemporaryDir folder;
    RecordingMessages messages;
    exportTo(f, page, name.isEmpty() ? name : folder.filePath(name));
    QCOMPARE(messages.log(), log);
    QCOMPARE(folderEntries(folder.path()), QStringList());
    QCOMPARE(messagePanel(f), status);
    // The list asks for the file only when it has rows to write.
    QCOMPARE(FileDialog::nextFileNamePending(), emptyList);
    // The queued name is kept by FileDialog beyond this test; consuming it keeps the next test
    // from receiving it.
    if (FileDialog::nextFileNamePending())
        FileDialog::getOpenFileName(nullptr, QString()); // takes the unused answer back
}

void TestListExport::failedWriteKeepsTheOldFile_data()
{
    addPageRows();
}

// A folder the clerk may not write to: the default error box names the file and the reason, and
// the file already there stays as it was, with nothing left beside it.
void TestListExport::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, page);
    AppFixture f;
    seed(f.database());
    f.loginAs(kClerk, 0);
    showRows(f, page);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("名单.xlsx"));
    // The old file is written while the folder is still writable, so that keeping its content can
    // be checked afterwards.
    QVERIFY(TestFiles::write(path, "old content"));
    RecordingMessages messages;
    {
        // The block limits the read-only state to the export; everything after it only reads.
        ReadOnlyFolder readOnly(folder.path());
        // Where the folder cannot be made read-only the case is skipped rather than failed.
        if (!readOnly.ok())
            QSKIP("the folder could not be made read-only here");
        exportTo(f, page, path);
    }
    // Exactly one application error: no beep, no info box.
    QCOMPARE(messages.entries().size(), 1);
    QCOMPARE(messages.entries().first().kind, Messages::Kind::ApplicationError);
    // The message starts with the path in native separators; the reason after the colon varies by
    // platform and is not compared.
    QVERIFY2(messages.entries().first().text.startsWith(
                 QStringLiteral("无法保存“%1”：").arg(QDir::toNativeSeparators(path))),
             qPrintable(messages.entries().first().text));
    QCOMPARE(folderEntries(folder.path()), QStringList({QStringLiteral("名单.xlsx")}));
    QCOMPARE(TestFiles::contentsOf(path), QByteArray("old content"));
}

void TestListExport::longListShowsProgressAndCanStop_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("stop");
    for (const char *page : {"list", "search"}) {
        QTest::addRow("%s to the end", page) << QString::fromLatin1(page) << false;
        QTest::addRow("%s stopped", page) << QString::fromLatin1(page) << true;
    }
}

// A list as long as PersonListExport::ProgressFrom is written under a modal progress dialog that
// moves on every ProgressStep rows; stopping it leaves no file.
void TestListExport::longListShowsProgressAndCanStop()
{
    QFETCH(QString, page);
    QFETCH(bool, stop);
    AppFixture f;
    const Company company = seed(f.database());
    // Exactly ProgressFrom rows, the length from which the progress dialog is expected.
    const int count = PersonListExport::ProgressFrom;
    // The seeded people are removed so the list holds only the rows added below.
    f.database().exec(QStringLiteral("delete from Person"));
    // The inserts run inside one transaction and are committed together before login.
    f.database().exec(QStringLiteral("begin"));
    for (int n = 0; n < count; ++n)
        f.database().addPerson({{col("姓名"), QStringLiteral("员工%1").arg(n, 4, 10, QLatin1Char('0'))},
                                {QStringLiteral("BMID"), company.research},
                                {col("联系方式"), QString::number(13800000000LL + n)}});
    f.database().exec(QStringLiteral("commit"));
    f.loginAs(kClerk, 0);
    QCOMPARE(rowCount(showRows(f, page)), count);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("名单.csv"));
    // Filled from inside the timer callback while the export runs, then checked after it returns.
    struct Seen
    {
        bool visible = false;
        Qt::WindowModality modality = Qt::NonModal;
        int maximum = 0;
        QList<int> values;
    } seen;
    // A zero timer runs only once the event loop turns, which happens while the export shows its
    // dialog; if no dialog exists then, seen stays empty and the checks below fail.
    QTimer::singleShot(0, &f.mainFrm(), [&] {
        auto *dialog = f.find<QProgressDialog>(QStringLiteral("exportProgress"));
        if (!dialog)
            return;
        seen.visible = dialog->isVisible();
        seen.modality = dialog->windowModality();
        seen.maximum = dialog->maximum();
        // Each value the progress bar takes is recorded, to compare against the expected steps.
        QObject::connect(dialog->findChild<QProgressBar *>(), &QProgressBar::valueChanged, dialog,
                         [&](int value) { seen.values.append(value); });
        if (stop)
            dialog->cancel();
    });
    RecordingMessages messages;
    exportTo(f, page, path);

    QVERIFY(seen.visible);
    QCOMPARE(seen.modality, Qt::WindowModal);
    QCOMPARE(seen.maximum, count);
    // The dialog must be gone once the export returns.
    QVERIFY(!f.find<QProgressDialog>(QStringLiteral("exportProgress")));
    if (stop) {
        QCOMPARE(messages.log(), QStringList());
        QCOMPARE(messagePanel(f), col("导出已停止，没有保存任何文件"));
        QCOMPARE(folderEntries(folder.path()), QStringList());
    } else {
        // Expected values are every multiple of ProgressStep up to count, e.g. a step of 100 and
        // 250 rows give 100, 200.
        QList<int> steps;
        for (int rows = PersonListExport::ProgressStep; rows <= count; rows += PersonListExport::ProgressStep)
            steps.append(rows);
        QCOMPARE(seen.values, steps);
        QCOMPARE(messages.log(),
                 QStringList({QStringLiteral("beep"), QStringLiteral("info:已经导出%1条记录！").arg(count)}));
        // One line per row plus the header line gives count + 1 newlines.
        QCOMPARE(TestFiles::contentsOf(path).count('\n'), count + 1);
    }
}

QTEST_MAIN(TestListExport)
#include "TestListExport.moc"
