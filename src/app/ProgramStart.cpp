#include "ProgramStart.h"

#include "EmployeeApplication.h"
#include "data/DMUnt.h"
#include "ui/ChineseFont.h"
#include "ui/HandlerGuard.h"

#include <QFileInfo>

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    runGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

std::unique_ptr<EmployeeApplication> startProgram(QApplication &app)
{
    app.setQuitOnLastWindowClosed(false);
    ChineseFont::install(app);
    auto employees = std::make_unique<EmployeeApplication>();
    // Employee.ini beside the program names the database when it is there; Employee.mdb otherwise.
    if (QFileInfo::exists(TDataModuleSMS::defaultSettingsPath()))
        employees->dataModule().setDatabaseFromSettingsFile(TDataModuleSMS::defaultSettingsPath());
    employees->start();
    return employees;
}
