#pragma once

#include <QString>

// Where one run of the program finds its records: an Employee.ini that names the database, or a
// database file named directly.
struct DatabasePlace
{
    enum class Source
    {
        DatabaseOption,
        SettingsOption,
        ProgramFolder,
        UserFolders
    };

    Source source = Source::ProgramFolder;
    QString settingsFile; // an Employee.ini naming the database; empty when databaseFile is set
    QString databaseFile; // the database file itself; empty when settingsFile is set
};

// Chooses the place of the records at the program's start. The first that applies:
//   1. --database FILE or --settings FILE on the command line;
//   2. the program's own folder, when this user may write there: Employee.ini beside the program
//      if there is one, else Employee.mdb beside it (the portable layout of a build folder or a
//      copied folder);
//   3. the user's folders, for a program installed where nobody but the system writes (/usr/bin,
//      which counts as such also for root, who could write there):
//      Employee.ini in the user's config folder if there is one, else Employee.mdb in the user's
//      data folder.
// An Employee.mdb beside a program whose folder is read-only is not used: SQLite writes its
// journals beside the database.
namespace DatabaseLocation {

// The name of the user's folders, ~/.local/share/employee-records and ~/.config/employee-records:
// the program and its tools take it as the application's name, so that they find the same records.
inline QString applicationName()
{
    return QStringLiteral("employee-records");
}

struct Folders
{
    QString program;
    QString userData;
    QString userConfig;
};

// This run's folders: the executable's, and the application's data and config folders of the user
// (QStandardPaths, which follow XDG_DATA_HOME and XDG_CONFIG_HOME). Needs the application's name set.
Folders ofThisProgram();

// Raises AppError when both options are given: each names the whole database.
void checkOptions(const QString &databaseOption, const QString &settingsOption);

// The place, by the rule above. Raises AppError as checkOptions does.
DatabasePlace choose(const QString &databaseOption, const QString &settingsOption, const Folders &folders);

// Whether this user may create files in the folder.
bool isWritableFolder(const QString &folder);

} // namespace DatabaseLocation
