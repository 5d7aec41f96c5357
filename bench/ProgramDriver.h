#pragma once

#include "data/DatabaseSettings.h"

#include <QString>

class EmployeeApplication;

// Drives the whole program as a user would, for the benchmarks that time or weigh it: the
// windows main() makes, the login window, the main window with its employee list.
namespace ProgramDriver {

// Writes every message box to standard error and answers No, so that nothing waits for a person.
void answerMessagesOnStandardError();

// Types the number and the password into the login window of a started program, clicks the
// login button and waits until the main window has drawn its employee list. Returns the
// milliseconds from the click to that drawing, or a negative number when the login failed.
double logInUntilListDrawn(EmployeeApplication &program, const DatabaseSettings &database, const QString &number,
                           const QString &password);

// The rows the main window's employee list holds.
int listedRows(EmployeeApplication &program);

} // namespace ProgramDriver
