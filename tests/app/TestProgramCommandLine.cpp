/*
 * Checks how ProgramCommandLine sorts a command line into one of three outcomes and which database
 * and settings names it reads. Each row of the table gives the typed arguments and the expected
 * outcome and names. The test then builds a ProgramCommandLine and asks
 * answersWithoutTheApplication first and endsHere second, so a line that would do both counts as
 * "early". Rows mixing in Qt's own options such as -platform or -style show how the parser treats
 * options it does not know before the application object has taken them out.
 */
#include "app/ProgramCommandLine.h"

#include <QTest>

// The program's options, read as typed (before the application object, perhaps with Qt's own
// options among them) and as the application leaves them.
class TestProgramCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void readsTheOptions_data();
    void readsTheOptions();
};

void TestProgramCommandLine::readsTheOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The empty strings in the last two columns mean that the option was not read.
    QTest::addColumn<QString>("outcome"); // early: answered before the application; ends: answered after; starts
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("settings");

    QTest::newRow("nothing") << QStringList{} << "starts"
                             << ""
                             << "";
    QTest::newRow("--database") << QStringList{"--database", "/srv/Employee.mdb"} << "starts"
                                << "/srv/Employee.mdb"
                                << "";
    // The "--name=value" form has to give the same result as the spaced form used in the row
    // above.
    QTest::newRow("--settings=") << QStringList{"--settings=site.ini"} << "starts"
                                 << ""
                                 << "site.ini";
    QTest::newRow("--help") << QStringList{"--help"} << "early"
                            << ""
                            << "";
    QTest::newRow("-h") << QStringList{"-h"} << "early"
                        << ""
                        << "";
    QTest::newRow("--version") << QStringList{"--version"} << "early"
                               << ""
                               << "";
    // Qt's options are not known to the program's parser; --version still answers at once.
    QTest::newRow("--version among Qt's options") << QStringList{"-platform", "offscreen", "--version"} << "early"
                                                  << ""
                                                  << "";
    // In this row both options are read and still reported, even though the outcome is "early".
    // Compare the single-option rows above, which start.
    QTest::newRow("both names of the database") << QStringList{"--database", "a.mdb", "--settings", "b.ini"} << "early"
                                                << "a.mdb"
                                                << "b.ini";
    QTest::newRow("both, among Qt's options")
        << QStringList{"-style", "fusion", "--database", "a", "--settings", "b"} << "early"
        << "a"
        << "b";
    // Qt's options may be what is unknown: left to the reading after the application took them.
    QTest::newRow("unknown option") << QStringList{"--databse", "a.mdb"} << "ends"
                                    << ""
                                    << "";
    // A bare file name with no --database in front of it is not taken as the database. The
    // database name stays empty.
    QTest::newRow("a file without --database") << QStringList{"Employee.mdb"} << "early"
                                               << ""
                                               << "";
    // An option whose value is missing is settled only after the application has run, so no names
    // are read.
    QTest::newRow("--database without its file") << QStringList{"--database"} << "ends"
                                                 << ""
                                                 << "";
}

void TestProgramCommandLine::readsTheOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, outcome);
    QFETCH(QString, database);
    QFETCH(QString, settings);

    // The program name "employee" goes first so that the list has argv's shape: the parser sees
    // the typed arguments only from the second entry on.
    const ProgramCommandLine commandLine(QStringList{QStringLiteral("employee")} + arguments);
    // Checking the outcomes in this order decides the result when more than one holds. The early
    // answer wins, and "starts" means neither was true.
    const QString got = commandLine.answersWithoutTheApplication() ? QStringLiteral("early")
        : commandLine.endsHere()                                   ? QStringLiteral("ends")
                                                                   : QStringLiteral("starts");
    QCOMPARE(got, outcome);
    QCOMPARE(commandLine.databaseOption(), database);
    QCOMPARE(commandLine.settingsOption(), settings);
}

QTEST_GUILESS_MAIN(TestProgramCommandLine)
#include "TestProgramCommandLine.moc"
