#include "SignedIn.h"
#include "TestDatabase.h"
#include "WireRoundTrips.h"

#include "data/DMUnt.h"
#include "data/PersonFields.h"
#include "accounts/UserStore.h"
#include "history/ChangeLogReader.h"
#include "records/ImportCheck.h"
#include "records/ImportedRows.h"
#include "records/PersonImporter.h"
#include "records/PersonExporter.h"
#include "records/PersonStore.h"
#include "spreadsheets/SheetTable.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// A sheet of the import's header and `count` employees, each with its own mobile and ID number.
SheetTable sheetOf(int count)
{
    const QStringList header = PersonFields::businessColumns();
    const int name = int(header.indexOf(PersonFields::nameColumn()));
    const int mobile = int(header.indexOf(PersonFields::mobileColumn()));
    const int idNumber = int(header.indexOf(PersonFields::idNumberColumn()));
    QList<XlsSheet::Cell> cells;
    for (int column = 0; column < header.size(); ++column)
        cells.append({0, quint16(column), header.at(column)});
    for (int row = 1; row <= count; ++row) {
        cells.append({quint32(row), quint16(name), QStringLiteral("员工%1").arg(row)});
        cells.append({quint32(row), quint16(mobile), QStringLiteral("139%1").arg(row, 8, 10, QLatin1Char('0'))});
        cells.append(
            {quint32(row), quint16(idNumber), QStringLiteral("1101051990%1").arg(row, 8, 10, QLatin1Char('0'))});
    }
    return SheetTable(XlsSheet(QStringLiteral("员工"), cells));
}

} // namespace

// Across an office network every round trip is a wait, and the number of them decides how an
// action feels. The actions that handle many rows send a few statements, not one per row, and
// take few round trips on the wire: the program's connection reaches the server through a relay
// that counts them.
class TestRoundTrips : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void importUndoAndDeleteSendFewStatements();
    void rightsOverAThousandDepartmentsSendFewStatements();
    void exportReadsThousandsOfRowsAStatement();

private:
    Database &db() { return m_data->AC_SMS; }
    // Made at the first use in a test function, gone with the connection.
    Session &session()
    {
        if (!m_session)
            m_session = std::make_unique<SignedIn>(db());
        return *m_session;
    }

    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<WireRelay> m_relay;
    std::unique_ptr<TDataModuleSMS> m_data;
    std::unique_ptr<SignedIn> m_session;
    std::unique_ptr<RoundTripBudgets> m_budgets;
    int m_research = 0;
};

void TestRoundTrips::init()
{
    m_database = std::make_unique<TestDatabase>();
    m_research = m_database->addDepartment(1, QStringLiteral("研发部"));
    m_database->grant(TestDatabase::adminNumber(), m_research);
    m_relay = std::make_unique<WireRelay>(m_database->settings());
    m_data = std::make_unique<TDataModuleSMS>();
    m_data->setDatabase(m_relay->settings());
    m_data->reconnect();
    m_budgets = std::make_unique<RoundTripBudgets>(db(), *m_relay);
}

void TestRoundTrips::cleanup()
{
    // Every figure, over its budget or not, before the verdict.
    qInfo("%s", qPrintable(m_budgets->report()));
    const QString exceeded = m_budgets->exceeded();
    m_budgets.reset();
    m_session.reset();
    m_data.reset();
    m_relay.reset();
    m_database.reset();
    QVERIFY2(exceeded.isEmpty(), qPrintable(exceeded));
}

void TestRoundTrips::importUndoAndDeleteSendFewStatements()
{
    const SheetTable sheet = sheetOf(10000);
    ImportOutcome outcome;
    // The check of the sheet's numbers against the employees on record, then the import.
    m_budgets->run(QStringLiteral("import of 10,000 rows with its check"), 30, [&] {
        // The made-up ID numbers fail their check; each is still looked up among those on record.
        ImportCheck::ofSheet(sheet, db());
        outcome = PersonImporter(session()).importSheet(sheet, m_research);
    });
    QVERIFY(!outcome.failure);
    QCOMPARE(outcome.rows.count(), 10000);
    QCOMPARE(m_database->count(QStringLiteral("Person")), 10000);
    QCOMPARE(m_database->count(QStringLiteral("EmploymentPeriod")), 10000);

    m_budgets->run(QStringLiteral("its undo"), 5, [&] { outcome.rows.remove(session()); });
    QCOMPARE(m_database->count(QStringLiteral("Person")), 0);

    outcome = PersonImporter(session()).importSheet(sheetOf(1000), m_research);
    m_budgets->run(QStringLiteral("deleting 1,000 ticked employees"), 5,
                   [&] { PersonStore(session()).remove(outcome.rows.ids()); });
    QCOMPARE(m_database->count(QStringLiteral("Person")), 0);
    QCOMPARE(m_database->count(QStringLiteral("ChangeLog"), QStringLiteral("action = 'person.delete'")), 1000);
}

// The user page rewrites a user's rights over every department it offers: what changed is
// written, in a few statements however many departments there are.
void TestRoundTrips::rightsOverAThousandDepartmentsSendFewStatements()
{
    QList<int> offered;
    m_database->exec(QStringLiteral("begin"));
    for (int i = 0; i < 1000; ++i)
        offered.append(m_database->addDepartment(1, QStringLiteral("部门%1").arg(i)));
    const QString clerk = QStringLiteral("hr01");
    m_database->addUser(clerk, QStringLiteral("secret1"), 0, QStringLiteral("文员"));
    // Held before: the first 500.
    for (int i = 0; i < 500; ++i)
        m_database->grant(clerk, offered.at(i));
    m_database->exec(QStringLiteral("commit"));
    // Kept: 250 of them; withdrawn: the other 250; added: the last 500.
    const QList<int> granted = offered.mid(250);

    m_budgets->run(QStringLiteral("rights over 1,000 departments"), 5,
                   [&] { UserStore(session()).changeUser(clerk, QStringLiteral("文员"), 0, offered, granted); });
    QStringList held = UserStore(session()).userDeptIds(clerk);
    QCOMPARE(held.size(), 750);
    QSet<int> heldIds;
    for (const QString &id : std::as_const(held))
        heldIds.insert(id.toInt());
    QCOMPARE(heldIds, QSet<int>(granted.cbegin(), granted.cend()));
    const ChangeLogEntry entry = ChangeLogReader(db()).entries({}, 0, 1).value(0);
    QCOMPARE(entry.action, ChangeAction::UserRightsChanged);
    QCOMPARE(entry.fields.size(), 2);
    QCOMPARE(entry.fields.at(0).newText.split(QStringLiteral("、")).size(), 500);
    QVERIFY(entry.fields.at(0).newText.startsWith(QStringLiteral("部门500、部门501、")));
    QCOMPARE(entry.fields.at(1).oldText.split(QStringLiteral("、")).size(), 250);
    QVERIFY(entry.fields.at(1).oldText.startsWith(QStringLiteral("部门0、部门1、")));

    // The same rights again change nothing and write nothing.
    const int entries = m_database->count(QStringLiteral("ChangeLog"));
    m_budgets->run(QStringLiteral("the same rights again"), 3,
                   [&] { UserStore(session()).changeUser(clerk, QStringLiteral("文员"), 0, offered, granted); });
    QCOMPARE(m_database->count(QStringLiteral("ChangeLog")), entries);
    QCOMPARE(UserStore(session()).userDeptIds(clerk).size(), 750);
}

// An export of a long list reads it in statements of thousands of rows, never one per row.
void TestRoundTrips::exportReadsThousandsOfRowsAStatement()
{
    const ImportOutcome outcome = PersonImporter(session()).importSheet(sheetOf(12000), m_research);
    QVERIFY(!outcome.failure);
    QTemporaryDir folder;
    std::optional<qint64> written;
    // One round trip per 5,000 rows at most.
    m_budgets->run(QStringLiteral("exporting 12,000 employees"), 3, [&] {
        written = PersonExporter(db()).write(folder.filePath(QStringLiteral("员工.csv")), outcome.rows.ids());
    });
    QCOMPARE(written, std::optional<qint64>(12000));
}

QTEST_GUILESS_MAIN(TestRoundTrips)
#include "TestRoundTrips.moc"
