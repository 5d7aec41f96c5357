#pragma once

#include <QObject>

#include <memory>

class Session;
class TAddPersonFrm;
class TDataModuleSMS;
class TDisFrm;
class TLoginFrm;
class TMainFrm;
class TPrintFrm;

// Every window and the data module, created once in the order the program relies on and
// living until the end. The login window comes first: closing it ends the application. The
// windows behind it are made once it has been drawn, while the user types, or when one of them
// is first wanted, whichever comes first.
class EmployeeApplication : public QObject
{
public:
    EmployeeApplication();
    ~EmployeeApplication() override;

    TDataModuleSMS &dataModule() const { return *DataModuleSMS; }
    // Who is signed in; begun by the login window, ended by returnToLogin.
    Session &session() const { return *m_session; }
    TLoginFrm &loginFrm() const { return *LoginFrm; }
    TMainFrm &mainFrm() { return *windows().MainFrm; }
    TAddPersonFrm &addPersonFrm() { return *windows().AddPersonFrm; }
    TDisFrm &disFrm() { return *windows().DisFrm; }
    TPrintFrm &printFrm() { return *windows().PrintFrm; }

    // Shows the login window.
    void start();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Windows
    {
        std::unique_ptr<TMainFrm> MainFrm;
        std::unique_ptr<TAddPersonFrm> AddPersonFrm;
        std::unique_ptr<TDisFrm> DisFrm;
        std::unique_ptr<TPrintFrm> PrintFrm;
    };
    // The windows behind the login window, made and wired on the first call.
    Windows &windows();

    // The database is gone from its place, or a backup was restored over it: the windows close,
    // the connection too, and the login window opens whatever is at that place now.
    void returnToLogin();

    std::unique_ptr<TDataModuleSMS> DataModuleSMS;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<TLoginFrm> LoginFrm;
    Windows m_windows;
};
