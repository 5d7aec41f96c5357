#pragma once

#include <memory>

class TAddPersonFrm;
class TDataModuleSMS;
class TDisFrm;
class TLoginFrm;
class TMainFrm;
class TPrintFrm;

// Every window and the data module, created once in the order the program relies on and
// living until the end. The login window comes first: closing it ends the application.
class EmployeeApplication
{
public:
    EmployeeApplication();
    ~EmployeeApplication();

    TDataModuleSMS &dataModule() const { return *DataModuleSMS; }
    TLoginFrm &loginFrm() const { return *LoginFrm; }
    TMainFrm &mainFrm() const { return *MainFrm; }
    TAddPersonFrm &addPersonFrm() const { return *AddPersonFrm; }
    TDisFrm &disFrm() const { return *DisFrm; }
    TPrintFrm &printFrm() const { return *PrintFrm; }

    // Shows the login window.
    void start();

private:
    // The database is gone from its place, or a backup was restored over it: the windows close,
    // the connection too, and the login window opens whatever is at that place now.
    void returnToLogin();

    std::unique_ptr<TDataModuleSMS> DataModuleSMS;
    std::unique_ptr<TLoginFrm> LoginFrm;
    std::unique_ptr<TMainFrm> MainFrm;
    std::unique_ptr<TAddPersonFrm> AddPersonFrm;
    std::unique_ptr<TDisFrm> DisFrm;
    std::unique_ptr<TPrintFrm> PrintFrm;
};
