#include "ProgramStart.h"

#include "EmployeeApplication.h"
#include "ui/ChineseFont.h"
#include "ui/HandlerGuard.h"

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
    employees->start();
    return employees;
}
