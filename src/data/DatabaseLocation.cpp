/*
 * Decides where one run finds its records and returns a DatabasePlace with exactly one of
 * settingsFile or databaseFile set, always as an absolute path. choose first runs checkOptions,
 * then takes a command-line option if there is one. Otherwise it uses the program's folder when
 * this user may write there and it is not a system program folder, and the user's config or data
 * folder when it is not. ofThisProgram gathers the folders from Qt, while choose only reads the
 * Folders it is given, so a caller may pass any folders.
 */
#include "DatabaseLocation.h"

#include "AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <unistd.h>

namespace DatabaseLocation {

namespace {

const QString kSettingsName = QStringLiteral("Employee.ini");
const QString kDatabaseName = QStringLiteral("Employee.mdb");

// databaseFile stays empty. absoluteFilePath resolves a relative option such as "x.ini" against
// the current working directory.
DatabasePlace settingsAt(DatabasePlace::Source source, const QString &path)
{
    DatabasePlace place;
    place.source = source;
    place.settingsFile = QFileInfo(path).absoluteFilePath();
    return place;
}

DatabasePlace databaseAt(DatabasePlace::Source source, const QString &path)
{
    DatabasePlace place;
    place.source = source;
    place.databaseFile = QFileInfo(path).absoluteFilePath();
    return place;
}

// Where packages put programs. Root may write there, yet the records of one user do not belong
// beside every user's program.
bool isSystemProgramFolder(const QString &folder)
{
    // Compared after cleanPath, so "/usr/bin/" and "/usr//bin" match; a subfolder such as
    // "/usr/bin/tools" does not, and symlinks are not resolved.
    static const QStringList systemFolders{QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin"),
                                           QStringLiteral("/usr/sbin"), QStringLiteral("/bin"),
                                           QStringLiteral("/sbin")};
    return systemFolders.contains(QDir::cleanPath(folder));
}

} // namespace

// The AppData and AppConfig locations are built from the application's name, so it must be set
// before this call or the paths differ.
Folders ofThisProgram()
{
    return {QCoreApplication::applicationDirPath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)};
}

void checkOptions(const QString &databaseOption, const QString &settingsOption)
{
    // An option given as an empty string counts as not given.
    if (!databaseOption.isEmpty() && !settingsOption.isEmpty())
        throw AppError(QStringLiteral("--database 和 --settings 各自指明整个数据库，只能给出其中一个。"));
}

// Example: folders.program "/opt/er", writable, with no Employee.ini there, gives ProgramFolder
// with "/opt/er/Employee.mdb". Only the INI's existence is checked; the .mdb may not exist yet.
DatabasePlace choose(const QString &databaseOption, const QString &settingsOption, const Folders &folders)
{
    checkOptions(databaseOption, settingsOption);
    if (!databaseOption.isEmpty())
        return databaseAt(DatabasePlace::Source::DatabaseOption, databaseOption);
    if (!settingsOption.isEmpty())
        return settingsAt(DatabasePlace::Source::SettingsOption, settingsOption);

    const QDir program(folders.program);
    // Root may write to /usr/bin, yet because of the second test it still falls through to the
    // user's folders.
    if (isWritableFolder(folders.program) && !isSystemProgramFolder(folders.program)) {
        if (QFileInfo::exists(program.filePath(kSettingsName)))
            return settingsAt(DatabasePlace::Source::ProgramFolder, program.filePath(kSettingsName));
        return databaseAt(DatabasePlace::Source::ProgramFolder, program.filePath(kDatabaseName));
    }

    // The INI is sought in the config folder but the database is placed in the data folder;
    // neither folder is created here.
    const QString userSettings = QDir(folders.userConfig).filePath(kSettingsName);
    if (QFileInfo::exists(userSettings))
        return settingsAt(DatabasePlace::Source::UserFolders, userSettings);
    return databaseAt(DatabasePlace::Source::UserFolders, QDir(folders.userData).filePath(kDatabaseName));
}

bool isWritableFolder(const QString &folder)
{
    // access(2) checks with the real user id. W_OK and X_OK are both needed to add entries to a
    // directory, and a missing folder also gives false.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace DatabaseLocation
