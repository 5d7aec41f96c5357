/*
 * Drives the statistics page through an AppFixture's main window over a small seeded organisation,
 * checking the named controls, the counts in the tables, the employees listed for a clicked
 * category, counting one department, and the three kinds of export. seed builds the departments
 * and employees and returns the ids the tests compare against. openPage clicks the navigation
 * button and waits for countShown, so the tables are filled before they are read. Each test makes
 * its own fixture, seeds it and logs in as admin before opening the page; seed grants the admin
 * every department it makes.
 */
#include "PageHelpers.h"
#include "RecordingMessages.h"

#include "gui/employees/PersonListView.h"
#include "gui/statistics/StatisticsPage.h"
#include "gui/ui/FileDialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace PageHelpers;

namespace {

// Suffixes of the TLVStat_ table object names; the export test expects one chart picture per key,
// so a new table needs its key here as well.
QStringList tableKeys()
{
    return {"Dept", "Gender", "Ethnicity", "Political", "Education", "Age", "Seniority", "Position", "Monthly"};
}

// Ids handed back by seed; the tests compare women with sorted id lists, so those comparisons only
// pass if the two ids come out of addPerson in ascending order.
struct Company
{
    int research = 0;
    int team = 0;
    int sales = 0;
    QList<int> women;
};

// 研发部 with a 一组 below it, and 市场部: three men and two women at work, one man gone.
Company seed(TestDatabase &db)
{
    Company c;
    c.research = db.addDepartment(1, QStringLiteral("研发部"));
    c.team = db.addDepartment(c.research, QStringLiteral("一组"));
    c.sales = db.addDepartment(1, QStringLiteral("市场部"));
    for (int department : {c.research, c.team, c.sales})
        db.grant(TestDatabase::adminNumber(), department);
    // Every person gets the same hire date; a non-empty left date is written straight into
    // EmploymentPeriod after the insert, so that person no longer counts as employed on later
    // dates.
    auto add = [&](const QString &name, int department, const QString &sex, const QString &left = QString()) {
        const int id = db.addPerson({{QStringLiteral("姓名"), name},
                                     {QStringLiteral("BMID"), department},
                                     {QStringLiteral("性别"), sex},
                                     {QStringLiteral("入职日期"), QStringLiteral("2015-04-01")}});
        if (!left.isEmpty())
            db.exec(QStringLiteral("update EmploymentPeriod set leaveDate = ? where personId = ?"), {left, id});
        return id;
    };
    add(QStringLiteral("张三"), c.research, QStringLiteral("男"));
    c.women.append(add(QStringLiteral("李四"), c.team, QStringLiteral("女")));
    add(QStringLiteral("王五"), c.team, QStringLiteral("男"));
    c.women.append(add(QStringLiteral("赵六"), c.sales, QStringLiteral("女")));
    add(QStringLiteral("孙七"), c.sales, QStringLiteral("男"));
    // 周八 left before the as-of date, so 市场部 counts 2, not 3, and the total is 5.
    add(QStringLiteral("周八"), c.sales, QStringLiteral("男"), QStringLiteral("2020-01-01"));
    return c;
}

// The spy is made before the click so a countShown emitted during the click itself is not missed;
// otherwise it waits up to 20 s, and callers check result() rather than the wait.
StatisticsPage *openPage(AppFixture &f)
{
    StatisticsPage *page = f.mainFrm().statisticsPage();
    QSignalSpy shown(page, &StatisticsPage::countShown);
    f.find<QPushButton>(QStringLiteral("TeBtn_Statistics"))->click();
    if (shown.isEmpty())
        shown.wait(20000);
    return page;
}

// Only top-level rows, in display order; child rows are not included.
QStringList rowTexts(const QTreeWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->topLevelItemCount(); ++row)
        texts.append(table->topLevelItem(row)->text(column));
    return texts;
}

} // namespace

// The statistics page as a user meets it: the controls by their names, a count shown in tables and
// charts, a category's employees listed below, and what the page exports.
class TestStatisticsPage : public QObject
{
    Q_OBJECT

private slots:
    void pageHasItsNamedControls();
    void countsTheOrganisationAndListsACategory();
    void choosingADepartmentCountsItAlone();
    void exportsTablesChartsAndThePage();
};

void TestStatisticsPage::pageHasItsNamedControls()
{
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    auto *button = f.find<QPushButton>(QStringLiteral("TeBtn_Statistics"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("统计分析"));
    QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("TeHP_SMS")); // under 员工档案
    QVERIFY(f.find<QWidget>(QStringLiteral("TeTS_Statistics")));
    QVERIFY(f.find<QTreeView>(QStringLiteral("TTVStat")));
    auto *includeSub = f.find<QCheckBox>(QStringLiteral("TCBIncludeSub"));
    QVERIFY(includeSub);
    QCOMPARE(includeSub->text(), QStringLiteral("含下级部门"));
    QVERIFY(includeSub->isChecked());
    // The as-of date starts at today and the year box at the current year, so these checks follow
    // the machine's clock.
    QCOMPARE(f.find<QDateEdit>(QStringLiteral("DTPAsOf"))->date(), QDate::currentDate());
    QCOMPARE(f.find<QSpinBox>(QStringLiteral("TSEStatYear"))->value(), QDate::currentDate().year());
    for (const QString &key : tableKeys()) {
        auto *table = f.find<QTreeWidget>(QStringLiteral("TLVStat_") + key);
        QVERIFY2(table, qPrintable(key));
        // Monthly has five columns and every other table three.
        QCOMPARE(table->columnCount(), key == QLatin1String("Monthly") ? 5 : 3);
    }
    QCOMPARE(f.find<QTreeWidget>(QStringLiteral("TLVStat_Monthly"))->headerItem()->text(4), QStringLiteral("离职率"));
    QCOMPARE(f.find<QTreeWidget>(QStringLiteral("TLVStat_Gender"))->headerItem()->text(2), QStringLiteral("占比"));
    QVERIFY(f.find<PersonListView>(QStringLiteral("TLVStatPeople")));
    QCOMPARE(f.find<QPushButton>(QStringLiteral("TBStatExport"))->text(), QStringLiteral("导出"));
    QCOMPARE(f.find<QPushButton>(QStringLiteral("TBStatPrint"))->text(), QStringLiteral("打印"));
}

void TestStatisticsPage::countsTheOrganisationAndListsACategory()
{
    AppFixture f;
    const Company c = seed(f.database());
    f.loginAsAdmin();
    StatisticsPage *page = openPage(f);
    QVERIFY(page->result());
    QCOMPARE(f.mainFrm().currentPage(), page);
    auto *depts = f.find<QTreeWidget>(QStringLiteral("TLVStat_Dept"));
    // With sub-departments included by default, 研发部 counts 张三 plus 一组's 李四 and 王五 (3), and 市场部
    // counts 赵六 and 孙七 (2); shares are taken of 5: 3/5 = 60.0%, 2/5 = 40.0%.
    QCOMPARE(rowTexts(depts, 0), (QStringList{"研发部", "市场部"}));
    QCOMPARE(rowTexts(depts, 1), (QStringList{"3", "2"}));
    QCOMPARE(rowTexts(depts, 2), (QStringList{"60.0%", "40.0%"}));

    auto *tabs = f.find<QTabWidget>(QStringLiteral("TPCStat"));
    auto *genders = f.find<QTreeWidget>(QStringLiteral("TLVStat_Gender"));
    // Shows the tab that holds the gender table before its row is clicked.
    tabs->setCurrentWidget(genders->parentWidget());
    QCOMPARE(rowTexts(genders, 0), (QStringList{"男", "女"}));
    // Row 1 is 女, so the list below should hold exactly 李四 and 赵六.
    clickItem(genders, genders->topLevelItem(1));
    PersonListView *people = page->peopleList();
    QList<int> listed = people->shownIds();
    // The view's order is not the insertion order, so both sides are compared sorted.
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, c.women);
    // The employee row layout, the id the hidden tenth column; the leaving date after it, as
    // the people of a past day or month may have left since.
    QCOMPARE(people->model()->columnCount(), 11);
    QVERIFY(people->isColumnHidden(9));
    QCOMPARE(people->model()->headerData(10, Qt::Horizontal).toString(), QStringLiteral("离职日期"));
    QList<int> tenthColumn;
    for (int row = 0; row < people->model()->rowCount(); ++row)
        tenthColumn.append(people->model()->index(row, 9).data().toInt());
    std::sort(tenthColumn.begin(), tenthColumn.end());
    QCOMPARE(tenthColumn, c.women);

    // A double click on an employee opens the detail window; close it once it shows.
    QSignalSpy detail(page, &StatisticsPage::detailRequested);
    // A zero-delay timer only runs once the event loop runs, which is inside the modal window's
    // own loop if the double click opens one; without it doubleClickItem would not return.
    QTimer::singleShot(0, people, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    doubleClickItem(people, rowOf(people, c.women.first()));
    QCOMPARE(detail.count(), 1);
    QCOMPARE(detail.at(0).at(0).toInt(), c.women.first());
}

void TestStatisticsPage::choosingADepartmentCountsItAlone()
{
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    StatisticsPage *page = openPage(f);
    auto *tree = f.find<QTreeView>(QStringLiteral("TTVStat"));
    auto *depts = f.find<QTreeWidget>(QStringLiteral("TLVStat_Dept"));
    QSignalSpy shown(page, &StatisticsPage::countShown);
    // Counting 研发部 alone splits it into its direct part, 张三 (1), and 一组, 李四 and 王五 (2).
    clickItem(tree, nodeNamed(tree, QStringLiteral("研发部")));
    QVERIFY(shown.wait(20000));
    QCOMPARE(rowTexts(depts, 0), (QStringList{"研发部（直属）", "一组"}));
    QCOMPARE(rowTexts(depts, 1), (QStringList{"1", "2"}));
    // Unchecking the box leaves only the direct row, and the total drops to 1.
    f.find<QCheckBox>(QStringLiteral("TCBIncludeSub"))->click();
    QVERIFY(shown.wait(20000));
    QCOMPARE(rowTexts(depts, 0), (QStringList{"研发部（直属）"}));
    QCOMPARE(page->result()->total, 1);
}

void TestStatisticsPage::exportsTablesChartsAndThePage()
{
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    openPage(f);
    RecordingMessages messages;
    QTemporaryDir dir;
    auto *exportButton = f.find<QPushButton>(QStringLiteral("TBStatExport"));

    // The next file dialog answers with this name, and the name's extension decides what the
    // export writes, as the checks after each click show.
    FileDialog::setNextFileName(dir.filePath(QStringLiteral("统计.xlsx")));
    exportButton->click();
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("统计.xlsx"))).size() > 0);

    FileDialog::setNextFileName(dir.filePath(QStringLiteral("图表.png")));
    exportButton->click();
    // A png name becomes a pattern: one picture per table named 图表-<title>, so nine files for the
    // nine keys.
    const QStringList pictures = QDir(dir.path()).entryList({QStringLiteral("图表-*.png")});
    QCOMPARE(pictures.size(), tableKeys().size());
    const QImage gender(dir.filePath(QStringLiteral("图表-性别.png")));
    QVERIFY(!gender.isNull());
    QVERIFY(gender.width() >= 800);

    const QString pdf = dir.filePath(QStringLiteral("统计.pdf"));
    FileDialog::setNextFileName(pdf);
    exportButton->click();
    QProcess text;
    // pdftotext with "-" writes the PDF's text to standard output; it must be installed for this
    // check.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString &expected : {QStringLiteral("员工统计分析"), QStringLiteral("总公司（含下级部门）"),
                                    QStringLiteral("本单位工龄段"), QStringLiteral("研发部"), QStringLiteral("离职率")})
        QVERIFY2(words.contains(expected), qPrintable(expected));
    // RecordingMessages catches message boxes instead of showing them, so an empty list means none
    // of the three exports reported anything.
    QVERIFY2(messages.entries().isEmpty(), "no box was shown");
}

QTEST_MAIN(TestStatisticsPage)
#include "TestStatisticsPage.moc"
