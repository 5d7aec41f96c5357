#include "ui/ChineseFont.h"
#include "EmployeeApplication.h"
#include "ui/HandlerGuard.h"

#include <QApplication>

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
    employees.start();
    return app.exec();
}
