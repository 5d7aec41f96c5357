/*
 * Logs in to a started EmployeeApplication by filling and clicking its login window, and times how
 * long the employee list takes to draw. StandardErrorMessages is installed as the message
 * presenter so that no message box waits for a person. logInUntilListDrawn arms a FirstPaint on
 * the list's viewport before the timer and the click. It then pumps events until that paint is
 * seen. listedRows reads the list's model afterwards.
 */
#include "ProgramDriver.h"

#include "BenchTools.h"

#include "app/EmployeeApplication.h"
#include "gui/main/MainUnt.h"
#include "data/DMUnt.h"
#include "gui/employees/EmployeeListPage.h"
#include "gui/employees/PersonListView.h"
#include "gui/accounts/LoginUnt.h"
#include "gui/ui/Messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace ProgramDriver {

namespace {

class StandardErrorMessages : public Messages::Presenter
{
public:
    void show(Messages::Kind, const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool ask(const QString &text) override
    {
        std::fprintf(stderr, "question answered No: %s\n", qPrintable(text));
        return false;
    }
    int choose(const QString &text, const QStringList &buttons) override
    {
        // On the last button; with an empty list, value(-1) yields an empty string and -1 is
        // returned.
        std::fprintf(stderr, "question answered %s: %s\n", qPrintable(buttons.value(buttons.size() - 1)),
                     qPrintable(text));
        return int(buttons.size()) - 1;
    }
    void beep() override { }
};

PersonListView &listOf(EmployeeApplication &program)
{
    return *program.mainFrm().listPage()->personList();
}

} // namespace

void answerMessagesOnStandardError()
{
    // Static, so the pointer handed to setPresenter stays valid for the rest of the program.
    static StandardErrorMessages presenter;
    Messages::setPresenter(&presenter);
}

double logInUntilListDrawn(EmployeeApplication &program, const DatabaseSettings &database, const QString &number,
                           const QString &password)
{
    program.dataModule().setDatabase(database);
    TLoginFrm &login = program.loginFrm();
    login.findChild<QLineEdit *>(QStringLiteral("TeEditMobile"))->setText(number);
    login.findChild<QLineEdit *>(QStringLiteral("TeEditPassword"))->setText(password);
    auto *button = login.findChild<QPushButton *>(QStringLiteral("TeButton2"));
    // Armed before the click, so a paint that the click brings about is among those it can notice.
    BenchTools::FirstPaint drawn(listOf(program).viewport());

    QElapsedTimer timer;
    timer.start();
    // click() emits clicked synchronously, so the login has run by the time it returns; a main
    // window still hidden then counts as a refused login.
    button->click();
    if (!program.mainFrm().isVisible())
        return -1;
    // The drawing that is noticed runs to its end before processEvents returns.
    while (!drawn.seen())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Nanoseconds to milliseconds: 12,345,678 ns gives 12.345678.
    return timer.nsecsElapsed() / 1e6;
}

int listedRows(EmployeeApplication &program)
{
    return listOf(program).model()->rowCount();
}

} // namespace ProgramDriver
