// Across an office network every round trip is a wait, and the number of them decides how an
// action feels. What a clerk does in a window sends a few statements however many departments
// and employees there are, and takes few round trips on the wire (the program reaches the server
// through a relay that counts them): a later change that reads one row or one department at a
// time shows here as a budget exceeded.

#include "LoginDriver.h"
#include "PageHelpers.h"
#include "WireRoundTrips.h"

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
    // Made before the window and gone after it, so that the program's connection closes through it.
    std::unique_ptr<WireRelay> wire;
    LoginWindow window;
    TestDatabase &database = window.fixture.database();
    wire = std::make_unique<WireRelay>(database.settings());
    const WireRelay &relay = *wire;
    window.data().setDatabase(relay.settings());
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
    RoundTripBudgets budgets(window.data().AC_SMS, relay);

    // Every connection the login opens costs round trips before its first statement (the
    // handshake of the server's protocol and its password exchange, the driver's and the
    // program's settings), whatever the program then sends; held here are its statements, and its
    // cost on the wire is shown divided.
    const WireCost login = budgets.run(
        QStringLiteral("log in to the main window"), 15,
        [&] {
            window.attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword());
            QVERIFY(window.mainFrm().isVisible());
        },
        RoundTripBudgets::Held::Statements);
    const WireRelay::ConnectionSetUp setUp
        = relay.setUpOfAConnection(database.roleOf(TestDatabase::adminNumber()), TestDatabase::adminPassword());
    QVERIFY(setUp.door > 0 && setUp.signedIn > 0);
    budgets.note(QStringLiteral("  a connection takes %1 round trips before its first statement as the door, %2 as "
                                "a signed-in user; the login opened %3")
                     .arg(setUp.door)
                     .arg(setUp.signedIn)
                     .arg(login.connections));
    budgets.run(QStringLiteral("open a department's employee list"), 5, [&] {
        auto *tree = window.fixture.find<QTreeView>(QStringLiteral("TeTVBM"));
        clickItem(tree, nodeNamed(tree, QStringLiteral("研发部")));
        QCOMPARE(rowCount(window.fixture.find<PersonListView>(QStringLiteral("TLVMyLX"))), kEmployees);
    });
    budgets.run(QStringLiteral("open the detail window"), 4, [&] { window.fixture.app().disFrm().loadPerson(person); });

    PersonEditorPage *editor = window.mainFrm().editorPage();
    QVERIFY(editor->prepareUpdate(person));
    window.mainFrm().showPage(editor);
    editor->form()->findChild<QLineEdit *>(QStringLiteral("TeZhiWei"))->setText(QStringLiteral("主管"));
    budgets.run(QStringLiteral("save one employee"), 4, [&] { clickButton(window.fixture, "TBMyLXCommit"); });
    QCOMPARE(database.scalar(QStringLiteral("select 职位 from Person where id = ?"), {person}).toString(),
             QStringLiteral("主管"));
    QCOMPARE(window.messages.log(), QStringList({QStringLiteral("info:修改[员工%1]已经成功！").arg(kEmployees - 1)}));

    qInfo("%s", qPrintable(budgets.report()));
    QVERIFY2(budgets.exceeded().isEmpty(), qPrintable(budgets.exceeded()));
}

QTEST_MAIN(TestServerRoundTrips)
#include "TestServerRoundTrips.moc"
