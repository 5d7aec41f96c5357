#include "EmployeeApplication.h"

#include "MainUnt.h"
#include "data/DMUnt.h"
#include "departments/AddPersonUnt.h"
#include "departments/DepartmentEditor.h"
#include "employees/DisUnt.h"
#include "printing/PrintUnt.h"
#include "security/LoginUnt.h"
#include "ui/HandlerGuard.h"

#include <QCoreApplication>

EmployeeApplication::EmployeeApplication()
    : DataModuleSMS(std::make_unique<TDataModuleSMS>()),
      LoginFrm(std::make_unique<TLoginFrm>(*DataModuleSMS)),
      MainFrm(std::make_unique<TMainFrm>(*DataModuleSMS)),
      AddPersonFrm(std::make_unique<TAddPersonFrm>(*DataModuleSMS, MainFrm->deptTrees())),
      DisFrm(std::make_unique<TDisFrm>(*DataModuleSMS)),
      PrintFrm(std::make_unique<TPrintFrm>())
{
    MainFrm->departmentEditor().setAddDialog(AddPersonFrm.get());
    DisFrm->setRecordSheet(PrintFrm.get());
    MainFrm->setDetailWindow(DisFrm.get());

    QObject::connect(LoginFrm.get(), &TLoginFrm::loggedIn, MainFrm.get(), [this](const QString &number) {
        MainFrm->show();
        MainFrm->setMessage(QStringLiteral("欢迎您,") + number);
    });
    QObject::connect(MainFrm.get(), &TMainFrm::closed, LoginFrm.get(), [this] { LoginFrm->close(); });
    QObject::connect(MainFrm.get(), &TMainFrm::databaseReplaced, LoginFrm.get(), [this] { returnToLogin(); },
                     Qt::QueuedConnection);
    QObject::connect(LoginFrm.get(), &TLoginFrm::closed, qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    // Queued, so that the handler that met the error ends before its window goes.
    HandlerGuard::setDatabaseMovedHandler([this] {
        QMetaObject::invokeMethod(LoginFrm.get(), [this] { returnToLogin(); }, Qt::QueuedConnection);
    });
}

void EmployeeApplication::returnToLogin()
{
    if (DisFrm->isVisible())
        DisFrm->reject();
    MainFrm->hide();
    DataModuleSMS->AC_SMS.close();
    LoginFrm->showForAnotherLogin();
}

EmployeeApplication::~EmployeeApplication()
{
    HandlerGuard::setDatabaseMovedHandler({});
    MainFrm->setDetailWindow(nullptr);
    PrintFrm.reset();
    DisFrm.reset();
    AddPersonFrm.reset();
    MainFrm.reset();
    LoginFrm.reset();
    DataModuleSMS.reset();
}

void EmployeeApplication::start()
{
    LoginFrm->show();
}
