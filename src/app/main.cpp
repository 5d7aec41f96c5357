#include "ui/ChineseFont.h"
#include "EmployeeApplication.h"
#include "ui/HandlerGuard.h"

#include "data/DMUnt.h"

#include <QApplication>
#include <QFileInfo>

namespace {
// Last line of defence: an error that escaped a handler still ends in the default error box
// instead of crossing the event loop.
class GuardedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        bool handled = false;
        runGuarded([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};
} // namespace

int main(int argc, char *argv[])
{
    GuardedApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    ChineseFont::install(app);

    EmployeeApplication employees;
    // Employee.ini beside the program names the database when it is there; Employee.mdb otherwise.
    if (QFileInfo::exists(TDataModuleSMS::defaultSettingsPath()))
        employees.dataModule().setDatabaseFromSettingsFile(TDataModuleSMS::defaultSettingsPath());
    employees.start();
    return app.exec();
}
