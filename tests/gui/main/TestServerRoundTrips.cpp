// Across an office network every statement is a round trip, and the number of them decides how
// an action feels. What a clerk does in a window sends a few statements however many departments
// and employees there are: a later change that reads one row or one department at a time shows
// here as a budget exceeded.

#include "LoginDriver.h"
#include "PageHelpers.h"

#include "gui/employees/DisUnt.h"
#include "gui/employees/PersonEditorPage.h"
#include "gui/employees/PersonForm.h"
#include "gui/employees/PersonListView.h"

#include <QLineEdit>
#include <QTreeView>
#include <QtTest>

using namespace PageHelpers;

namespace {

constexpr int kDepartments = 120;
constexpr int kEmployees = 150;

} // namespace

class TestServerRoundTrips : public QObject
{
    Q_OBJECT

private slots:
    void windowActionsStayWithinTheirBudgets();
};

void TestServerRoundTrips::windowActionsStayWithinTheirBudgets()
{
    LoginWindow window;
    TestDatabase &database = window.fixture.database();
    const int research = database.addDepartment(1, QStringLiteral("研发部"));
    database.grant(TestDatabase::adminNumber(), research);
    // Departments enough that reading them one at a time would pass every budget.
    for (int i = 0; i < kDepartments; ++i) {
        const int team = database.addDepartment(research, QStringLiteral("研发%1组").arg(i));
        database.grant(TestDatabase::adminNumber(), team);
    }
    int person = 0;
    for (int i = 0; i < kEmployees; ++i)
        person
            = database.addPerson({{QStringLiteral("姓名"), QStringLiteral("员工%1").arg(i)},
                                  {QStringLiteral("联系方式"), QStringLiteral("1380000%1").arg(i, 4, 10, QChar(u'0'))},
                                  {QStringLiteral("BMID"), research}});
    QVERIFY(window.show());
    Database &db = window.data().AC_SMS;
    QStringList sent;
    QStringList overBudget;
    const auto count = [&](const QString &action, int budget, const std::function<void()> &run) {
        const qint64 before = db.statementsSent();
        run();
        const QString line
            = QStringLiteral("%1: %2 statements, budget %3").arg(action).arg(db.statementsSent() - before).arg(budget);
        sent.append(line);
        if (db.statementsSent() - before > budget)
            overBudget.append(line);
    };

    count(QStringLiteral("log in to the main window"), 15, [&] {
        window.attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword());
        QVERIFY(window.mainFrm().isVisible());
    });
    count(QStringLiteral("open a department's employee list"), 5, [&] {
        auto *tree = window.fixture.find<QTreeView>(QStringLiteral("TeTVBM"));
        clickItem(tree, nodeNamed(tree, QStringLiteral("研发部")));
        QCOMPARE(rowCount(window.fixture.find<PersonListView>(QStringLiteral("TLVMyLX"))), kEmployees);
    });
    count(QStringLiteral("open the detail window"), 4, [&] { window.fixture.app().disFrm().loadPerson(person); });

    PersonEditorPage *editor = window.mainFrm().editorPage();
    QVERIFY(editor->prepareUpdate(person));
    window.mainFrm().showPage(editor);
    editor->form()->findChild<QLineEdit *>(QStringLiteral("TeZhiWei"))->setText(QStringLiteral("主管"));
    count(QStringLiteral("save one employee"), 4, [&] { clickButton(window.fixture, "TBMyLXCommit"); });
    QCOMPARE(database.scalar(QStringLiteral("select 职位 from Person where id = ?"), {person}).toString(),
             QStringLiteral("主管"));
    QCOMPARE(window.messages.log(), QStringList({QStringLiteral("info:修改[员工%1]已经成功！").arg(kEmployees - 1)}));

    qInfo("%s", qPrintable(sent.join(u'\n')));
    QVERIFY2(overBudget.isEmpty(), qPrintable(overBudget.join(u'\n')));
}

QTEST_MAIN(TestServerRoundTrips)
#include "TestServerRoundTrips.moc"
