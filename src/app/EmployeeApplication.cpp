/*
 * Owns the data module, the session, the login window and, once they are made, the other windows,
 * and wires them together. The main, add-person, detail and print windows are made lazily by
 * windows(), either queued after the login window's first paint or on the first accessor call. A
 * moved or replaced database sends everything back to the login window through returnToLogin,
 * queued so that the handler that met the error finishes first. The destructor tears things down
 * in the reverse of construction.
 */
#include "EmployeeApplication.h"

#include "gui/main/MainUnt.h"
#include "accounts/Session.h"
#include "data/DMUnt.h"
#include "gui/departments/AddPersonUnt.h"
#include "gui/departments/DepartmentEditor.h"
#include "gui/employees/DisUnt.h"
#include "gui/printing/PrintUnt.h"
#include "gui/accounts/LoginUnt.h"
#include "gui/ui/HandlerGuard.h"

#include <QCoreApplication>
#include <QEvent>

// Members are initialised in declaration order, data module first, so the session and the login
// window can take references to what comes before them.
EmployeeApplication::EmployeeApplication()
    : DataModuleSMS(std::make_unique<TDataModuleSMS>()), m_session(std::make_unique<Session>(DataModuleSMS->AC_SMS)),
      LoginFrm(std::make_unique<TLoginFrm>(*DataModuleSMS, *m_session))
{
    QObject::connect(LoginFrm.get(), &TLoginFrm::loggedIn, this, [this](const QString &number) {
        // mainFrm() makes the windows if the first paint has not done so yet.
        mainFrm().show();
        mainFrm().setMessage(QStringLiteral("欢迎您,") + number);
    });
    QObject::connect(
        LoginFrm.get(), &TLoginFrm::closed, qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    // Queued, so that the handler that met the error ends before its window goes.
    HandlerGuard::setDatabaseMovedHandler([this] {
        QMetaObject::invokeMethod(
            LoginFrm.get(), [this] { returnToLogin(); }, Qt::QueuedConnection);
    });
    LoginFrm->installEventFilter(this);
}

EmployeeApplication::Windows &EmployeeApplication::windows()
{
    if (m_windows.MainFrm)
        return m_windows;
    m_windows.MainFrm = std::make_unique<TMainFrm>(*m_session);
    // The main window comes first because the add-person window takes its department trees.
    m_windows.AddPersonFrm = std::make_unique<TAddPersonFrm>(*m_session, m_windows.MainFrm->deptTrees());
    m_windows.DisFrm = std::make_unique<TDisFrm>(*m_session);
    m_windows.PrintFrm = std::make_unique<TPrintFrm>();

    TMainFrm *main = m_windows.MainFrm.get();
    main->departmentEditor().setAddDialog(m_windows.AddPersonFrm.get());
    m_windows.DisFrm->setRecordSheet(m_windows.PrintFrm.get());
    main->setDetailWindow(m_windows.DisFrm.get());
    QObject::connect(main, &TMainFrm::closed, LoginFrm.get(), [this] { LoginFrm->close(); });
    QObject::connect(
        main, &TMainFrm::databaseReplaced, LoginFrm.get(), [this] { returnToLogin(); }, Qt::QueuedConnection);
    return m_windows;
}

bool EmployeeApplication::eventFilter(QObject *watched, QEvent *event)
{
    // Once the login window has been drawn, the other windows are made behind it.
    if (watched == LoginFrm.get() && event->type() == QEvent::Paint) {
        // Removed at the first paint so the windows are made only once; queuing lets that paint
        // finish first.
        LoginFrm->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this, [this] { windows(); }, Qt::QueuedConnection);
    }
    return false;
}

void EmployeeApplication::returnToLogin()
{
    // windows() makes them if needed, so DisFrm and MainFrm are never null here.
    Windows &shown = windows();
    if (shown.DisFrm->isVisible())
        shown.DisFrm->reject();
    shown.MainFrm->hide();
    // Whatever of the interrupted action still runs meets a session that has ended, silently.
    m_session->end();
    HandlerGuard::sessionRestarted();
    LoginFrm->showForAnotherLogin();
}

EmployeeApplication::~EmployeeApplication()
{
    // Cleared first so no late handler reaches a half-destroyed object; then the main window drops
    // the detail window before DisFrm is destroyed.
    HandlerGuard::setDatabaseMovedHandler({});
    if (m_windows.MainFrm)
        m_windows.MainFrm->setDetailWindow(nullptr);
    m_windows.PrintFrm.reset();
    m_windows.DisFrm.reset();
    m_windows.AddPersonFrm.reset();
    m_windows.MainFrm.reset();
    LoginFrm.reset();
    m_session.reset();
    // The data module goes last, since the session and every window were built on it.
    DataModuleSMS.reset();
}

void EmployeeApplication::start()
{
    LoginFrm->show();
}
