/*
 * Checks DatabaseLocation::choose, which picks one database file or one settings file from two
 * command-line options and three folders: the program's, the user's data folder and the user's
 * config folder. The rows fix the order. An option beats any file, and giving both options is an
 * error. A writable program folder is used next. Otherwise the config folder's Employee.ini comes
 * before the data folder's Employee.mdb. ReadOnlyFolder takes the write right away from the
 * program folder for rows that need it, and the system program folders are never used even where
 * they could be written.
 */
#include "ReadOnlyFolder.h"
#include "TestFiles.h"

#include "data/AppError.h"
#include "data/DatabaseLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Where the program looks for its records, from real folders: the program's own (writable or
// read-only), the user's data and config folders.
class TestDatabaseLocation : public QObject
{
    Q_OBJECT

private slots:
    void choosesByOptionsAndFolders_data();
    void choosesByOptionsAndFolders();
    void systemProgramFoldersAreNeverThePlace();
    void refusesBothOptions();
    void relativeOptionsAreTakenFromTheWorkingFolder();
};

namespace {

// Turns a place into one comparable string, "settings:" or "database:" followed by the path
// relative to the scratch root; for example, a settings file at root/config/Employee.ini gives
// "settings:config/Employee.ini". When both paths are set it gives "both set", which no row
// expects.
QString describe(const DatabasePlace &place, const QString &root)
{
    const QString path = place.settingsFile.isEmpty() ? place.databaseFile : place.settingsFile;
    const QString kind = place.settingsFile.isEmpty() ? QStringLiteral("database:") : QStringLiteral("settings:");
    // Exactly one of the two is set.
    if (!place.settingsFile.isEmpty() && !place.databaseFile.isEmpty())
        return QStringLiteral("both set");
    return kind + QDir(root).relativeFilePath(path);
}

} // namespace

void TestDatabaseLocation::choosesByOptionsAndFolders_data()
{
    // An empty option means it was not given; inScratch keeps it empty instead of making it a
    // path.
    QTest::addColumn<QString>("databaseOption"); // relative to the scratch folder
    QTest::addColumn<QString>("settingsOption");
    QTest::addColumn<bool>("programWritable");
    QTest::addColumn<QStringList>("filesPresent"); // relative to the scratch folder
    QTest::addColumn<DatabasePlace::Source>("source");
    QTest::addColumn<QString>("chosen");

    using Source = DatabasePlace::Source;
    // All four candidate files exist in the option rows, so those rows show that an option beats
    // every file.
    const QStringList everywhere{QStringLiteral("program/Employee.ini"), QStringLiteral("program/Employee.mdb"),
                                 QStringLiteral("config/Employee.ini"), QStringLiteral("data/Employee.mdb")};
    QTest::newRow("--database wins over every file")
        << "elsewhere/Other.mdb"
        << "" << true << everywhere << Source::DatabaseOption << "database:elsewhere/Other.mdb";
    QTest::newRow("--settings wins over every file")
        << ""
        << "elsewhere/Site.ini" << false << everywhere << Source::SettingsOption << "settings:elsewhere/Site.ini";
    // With a writable program folder, its Employee.ini beats both its own Employee.mdb and the
    // config folder's ini.
    QTest::newRow("portable: Employee.ini beside the program")
        << ""
        << "" << true << QStringList{"program/Employee.ini", "program/Employee.mdb", "config/Employee.ini"}
        << Source::ProgramFolder << "settings:program/Employee.ini";
    QTest::newRow("portable: Employee.mdb beside the program")
        << ""
        << "" << true << QStringList{"program/Employee.mdb", "data/Employee.mdb"} << Source::ProgramFolder
        << "database:program/Employee.mdb";
    // With nothing anywhere, a writable program folder still gets the new database.
    QTest::newRow("portable, first start: nothing anywhere")
        << ""
        << "" << true << QStringList{} << Source::ProgramFolder << "database:program/Employee.mdb";
    // The config folder's Employee.ini is not looked at while the program folder is writable.
    QTest::newRow("portable before the user's own Employee.ini")
        << ""
        << "" << true << QStringList{"config/Employee.ini"} << Source::ProgramFolder << "database:program/Employee.mdb";
    QTest::newRow("installed: the user's Employee.ini")
        << ""
        << "" << false << QStringList{"config/Employee.ini", "data/Employee.mdb"} << Source::UserFolders
        << "settings:config/Employee.ini";
    QTest::newRow("installed: the user's Employee.mdb")
        << ""
        << "" << false << QStringList{"data/Employee.mdb"} << Source::UserFolders << "database:data/Employee.mdb";
    // The data folder is never made in this row, yet its path is still the one chosen.
    QTest::newRow("installed, first start: the data folder, not yet made")
        << ""
        << "" << false << QStringList{} << Source::UserFolders << "database:data/Employee.mdb";
    // SQLite could not write its journals beside them.
    QTest::newRow("installed: files beside a read-only program are not used")
        << ""
        << "" << false << QStringList{"program/Employee.ini", "program/Employee.mdb"} << Source::UserFolders
        << "database:data/Employee.mdb";
}

void TestDatabaseLocation::choosesByOptionsAndFolders()
{
    QFETCH(QString, databaseOption);
    QFETCH(QString, settingsOption);
    QFETCH(bool, programWritable);
    QFETCH(QStringList, filesPresent);
    QFETCH(DatabasePlace::Source, source);
    QFETCH(QString, chosen);

    QTemporaryDir scratch;
    const QDir root(scratch.path());
    // Only program and config are always made; "data" appears only when a row puts a file in it.
    QVERIFY(root.mkpath(QStringLiteral("program")));
    QVERIFY(root.mkpath(QStringLiteral("config")));
    for (const QString &file : filesPresent) {
        QVERIFY(root.mkpath(QFileInfo(file).path()));
        // One byte per file; the rows compare only which path is chosen.
        QVERIFY(TestFiles::write(root.filePath(file), "x"));
    }
    const auto inScratch
        = [&](const QString &relative) { return relative.isEmpty() ? QString() : root.filePath(relative); };

    // Held until the end of the function, so the program folder stays read-only while choose runs.
    std::optional<ReadOnlyFolder> readOnly;
    if (!programWritable) {
        readOnly.emplace(root.filePath(QStringLiteral("program")));
        // ok() is false where the test user can write anyway, so the row is skipped instead of
        // giving a wrong result.
        if (!readOnly->ok())
            QSKIP("this machine lets the test write into any folder");
    }
    // Checks that the folder really is as the row says before choose is asked.
    QCOMPARE(DatabaseLocation::isWritableFolder(root.filePath(QStringLiteral("program"))), programWritable);

    // Passed in the order program, data, config.
    const DatabaseLocation::Folders folders{root.filePath(QStringLiteral("program")),
                                            root.filePath(QStringLiteral("data")),
                                            root.filePath(QStringLiteral("config"))};
    const DatabasePlace place = DatabaseLocation::choose(inScratch(databaseOption), inScratch(settingsOption), folders);
    QCOMPARE(describe(place, root.path()), chosen);
    QCOMPARE(place.source, source);
}

// Root may write into /usr/bin; the installed program still keeps root's records in root's folders.
void TestDatabaseLocation::systemProgramFoldersAreNeverThePlace()
{
    QTemporaryDir scratch;
    const QDir root(scratch.path());
    // Both paths are tried, with and without a trailing slash; each has to send the choice to the
    // data folder.
    for (const QString &program : {QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin/")}) {
        const DatabaseLocation::Folders folders{program, root.filePath(QStringLiteral("data")),
                                                root.filePath(QStringLiteral("config"))};
        const DatabasePlace place = DatabaseLocation::choose(QString(), QString(), folders);
        QCOMPARE(place.source, DatabasePlace::Source::UserFolders);
        QCOMPARE(place.databaseFile, root.filePath(QStringLiteral("data/Employee.mdb")));
    }
}

void TestDatabaseLocation::refusesBothOptions()
{
    QTemporaryDir scratch;
    const DatabaseLocation::Folders folders{scratch.path(), scratch.path(), scratch.path()};
    try {
        // Both options are refused before any folder is looked at, and the AppError names both of
        // them.
        DatabaseLocation::choose(QStringLiteral("a.mdb"), QStringLiteral("b.ini"), folders);
        QFAIL("both options were taken");
    } catch (const AppError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("--database"))
                     && error.message().contains(QStringLiteral("--settings")),
                 qPrintable(error.message()));
    }
}

// A path typed on the command line means the same after the program changed its folder.
void TestDatabaseLocation::relativeOptionsAreTakenFromTheWorkingFolder()
{
    // Default folders; only the options decide here, each made absolute from the current working
    // folder.
    const DatabaseLocation::Folders none;
    QCOMPARE(DatabaseLocation::choose(QStringLiteral("records/Employee.mdb"), QString(), none).databaseFile,
             QDir::current().absoluteFilePath(QStringLiteral("records/Employee.mdb")));
    QCOMPARE(DatabaseLocation::choose(QString(), QStringLiteral("Site.ini"), none).settingsFile,
             QDir::current().absoluteFilePath(QStringLiteral("Site.ini")));
}

QTEST_GUILESS_MAIN(TestDatabaseLocation)
#include "TestDatabaseLocation.moc"
