/*
 * Provides the application class that guards every event, the program's name and version, and the
 * start sequence that picks the database, runs the first start when it is needed and shows the
 * login window.
 */
#include "ProgramStart.h"

#include "EmployeeApplication.h"
#include "data/DMUnt.h"
#include "data/DatabaseLocation.h"
#include "gui/setup/FirstStartDialog.h"
#include "setup/FirstStart.h"
#include "gui/ui/ChineseFont.h"
#include "gui/ui/HandlerGuard.h"

#include "ProgramVersion.h"

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    // If runGuarded does not let the call finish, handled stays false.
    runGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void nameProgram()
{
    QCoreApplication::setApplicationName(DatabaseLocation::applicationName());
    QCoreApplication::setApplicationVersion(QStringLiteral(EMPLOYEE_PROGRAM_VERSION));
}

std::unique_ptr<EmployeeApplication> startProgram(QApplication &app, const DatabasePlace &place)
{
    // Quitting is left to the login window's closed signal, wired in EmployeeApplication.
    app.setQuitOnLastWindowClosed(false);
    ChineseFont::install(app);
    auto employees = std::make_unique<EmployeeApplication>();
    TDataModuleSMS &data = employees->dataModule();
    // A settings file, when given, takes precedence over a database file.
    if (!place.settingsFile.isEmpty())
        data.setDatabaseFromSettingsFile(place.settingsFile);
    else
        data.setDatabasePath(place.databaseFile);
    // An Employee.ini that cannot be used is reported by the login, which names it.
    if (data.settingsUsable() && FirstStart::isNeeded(data.databaseSettings())) {
        FirstStartDialog firstStart(data.databasePath());
        // Cancelled, the function returns before start(), so the login window is never shown.
        if (firstStart.exec() != QDialog::Accepted)
            return nullptr;
    }
    employees->start();
    return employees;
}
