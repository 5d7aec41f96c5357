/*
 * Drives the real login window of a full application on a test database. It types into the number
 * and password fields, clicks the login button, and records what the user would see whenever a
 * message box comes up.
 */
#pragma once

#include "AppFixture.h"
#include "RecordingMessages.h"

#include "gui/accounts/LoginUnt.h"
#include "gui/main/MainUnt.h"
#include "data/DMUnt.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

inline QString objectNameOf(QWidget *widget)
{
    return widget ? widget->objectName() : QStringLiteral("<none>");
}

// The login window of a whole application on a test database, shown and active so that
// the keyboard focus is real.
class LoginWindow
{
public:
    // Members initialise in declaration order, so fixture is built before login binds to its
    // window; fixture must stay declared first.
    LoginWindow()
        : login(fixture.app().loginFrm()), number(login.findChild<QLineEdit *>(QStringLiteral("TeEditMobile"))),
          password(login.findChild<QLineEdit *>(QStringLiteral("TeEditPassword"))),
          button(login.findChild<QPushButton *>(QStringLiteral("TeButton2")))
    {
        // What the user sees when a box comes up: the focus and both fields.
        messages.onShow = [this](const RecordingMessages::Entry &) {
            // Captured as each box appears, before it closes and can move focus or change the
            // fields.
            focusAtBox << objectNameOf(QApplication::focusWidget());
            fieldsAtBox << (number->text() + QLatin1Char('|') + password->text());
        };
    }

    bool show()
    {
        // Start shows the login window; it must be active, or the focus readings mean nothing.
        fixture.app().start();
        QApplication::setActiveWindow(&login);
        // False when the window did not become active in time, so callers should stop there.
        return QTest::qWaitForWindowActive(&login);
    }

    void type(const QString &typedNumber, const QString &typedPassword)
    {
        number->setText(typedNumber);
        password->setText(typedPassword);
    }

    void clickLogin() { QTest::mouseClick(button, Qt::LeftButton); }

    void attempt(const QString &typedNumber, const QString &typedPassword)
    {
        type(typedNumber, typedPassword);
        clickLogin();
    }

    QString focused() const { return objectNameOf(QApplication::focusWidget()); }
    TMainFrm &mainFrm() { return fixture.mainFrm(); }
    TDataModuleSMS &data() { return fixture.app().dataModule(); }

    AppFixture fixture;
    RecordingMessages messages;
    TLoginFrm &login;
    QLineEdit *number;
    QLineEdit *password;
    QPushButton *button;
    QStringList focusAtBox;
    QStringList fieldsAtBox;
};
