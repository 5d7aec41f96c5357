#include "TestDatabase.h"

#include "data/DMUnt.h"
#include "data/PersonFields.h"
#include "records/ImportCheck.h"
#include "records/ImportedRows.h"
#include "records/PersonImporter.h"
#include "records/PersonStore.h"
#include "spreadsheets/SheetTable.h"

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

// Across an office network every statement is a round trip, and the number of them decides how
// an action feels. The actions that handle many rows send a few statements, not one per row.
class TestRoundTrips : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void importUndoAndDeleteSendFewStatements();

private:
    Database &db() { return m_data->AC_SMS; }
    // Statements (transaction control included) that `action` sends.
    template <typename Action>
    qint64 statementsOf(Action &&action)
    {
        const qint64 before = db().statementsSent();
        action();
        return db().statementsSent() - before;
    }

    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<TDataModuleSMS> m_data;
    int m_research = 0;
};

void TestRoundTrips::init()
{
    m_database = std::make_unique<TestDatabase>();
    m_research = m_database->addDepartment(1, QStringLiteral("研发部"));
    m_database->grant(TestDatabase::adminNumber(), m_research);
    m_data = std::make_unique<TDataModuleSMS>();
    m_data->setDatabase(m_database->settings());
    m_data->reconnect();
    db().setSessionUser(TestDatabase::adminNumber());
}

void TestRoundTrips::cleanup()
{
    m_data.reset();
    m_database.reset();
}

void TestRoundTrips::importUndoAndDeleteSendFewStatements()
{
    const SheetTable sheet = sheetOf(10000);
    ImportOutcome outcome;
    // The check of the sheet's numbers against the employees on record, then the import.
    const qint64 imported = statementsOf([&] {
        // The made-up ID numbers fail their check; each is still looked up among those on record.
        ImportCheck::ofSheet(sheet, db());
        outcome = PersonImporter(db()).importSheet(sheet, m_research);
    });
    QVERIFY(!outcome.failure);
    QCOMPARE(outcome.rows.count(), 10000);
    QCOMPARE(m_database->count(QStringLiteral("Person")), 10000);
    QCOMPARE(m_database->count(QStringLiteral("EmploymentPeriod")), 10000);
    QVERIFY2(imported <= 30, qPrintable(QString::number(imported)));

    const qint64 undone = statementsOf([&] { outcome.rows.remove(db()); });
    QCOMPARE(m_database->count(QStringLiteral("Person")), 0);
    QVERIFY2(undone <= 5, qPrintable(QString::number(undone)));

    outcome = PersonImporter(db()).importSheet(sheetOf(1000), m_research);
    const qint64 deleted = statementsOf([&] { PersonStore(db()).remove(outcome.rows.ids()); });
    QCOMPARE(m_database->count(QStringLiteral("Person")), 0);
    QCOMPARE(m_database->count(QStringLiteral("ChangeLog"), QStringLiteral("action = 'person.delete'")), 1000);
    QVERIFY2(deleted <= 5, qPrintable(QString::number(deleted)));
    qInfo("statements sent: import of 10,000 rows with its check %lld, its undo %lld, deleting 1,000 %lld", imported,
          undone, deleted);
}

QTEST_GUILESS_MAIN(TestRoundTrips)
#include "TestRoundTrips.moc"
