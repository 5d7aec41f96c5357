#pragma once

#include <QApplication>

#include <memory>

class EmployeeApplication;
struct DatabasePlace;

// Last line of defence: an error that escaped a handler still ends in the default error box
// instead of crossing the event loop.
class GuardedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override;
};

// The name the program goes by in the user's folders (~/.local/share/employee-records) and its
// version; set before the application object, so that --version needs no display.
void nameProgram();

// Everything the program does from its start to the login window: the Chinese font, every
// window, the database of this run, the login window shown. When the database is a file that is
// not there yet, the first-start window makes it before the login; cancelled, nothing is made
// and nullptr is returned. The windows live as long as the returned object.
std::unique_ptr<EmployeeApplication> startProgram(QApplication &app, const DatabasePlace &place);
