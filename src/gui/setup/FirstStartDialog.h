#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the root department's name and the first administrator's number and password, and
// makes the database file at its path with them. Accepted once the database is there; cancelled,
// nothing is made.
class FirstStartDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FirstStartDialog(QString databasePath, QWidget *parent = nullptr);

    // The number typed for the administrator, for the login that follows.
    QString adminNumber() const;

private:
    void createClick();

    QString m_databasePath;
    QLabel *m_location;
    QLineEdit *m_rootName;
    QLineEdit *m_adminNumber;
    QLineEdit *m_password;
    QLineEdit *m_passwordAgain;
    QPushButton *m_create;
    QPushButton *m_cancel;
};
