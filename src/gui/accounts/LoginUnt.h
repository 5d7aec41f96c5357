#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class Session;
class TDataModuleSMS;

// The first window: asks for a user number and a password, opens the database at every
// attempt and hands over to the main window. Closing it ends the application.
class TLoginFrm : public QWidget
{
    Q_OBJECT
public:
    // The data module for its own work (the database chosen, reconnecting); the session it begins.
    TLoginFrm(TDataModuleSMS &data, Session &session, QWidget *parent = nullptr);

    // Shows the window again after the session ended without closing the program: the number
    // stays, the password must be typed again.
    void showForAnotherLogin();

signals:
    // Emitted after the window has hidden itself and the session has begun.
    void loggedIn(const QString &userNumber);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void TeButton2Click();

    TDataModuleSMS &m_data;
    Session &m_session;
    QLabel *Label1;
    QLineEdit *TeEditMobile;
    QLabel *Label2;
    QLineEdit *TeEditPassword;
    QPushButton *TeButton2;
    QPushButton *TeButton3;
};
