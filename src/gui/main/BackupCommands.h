#pragma once

#include <QObject>

class QWidget;
class Session;

// "备份数据" and "恢复数据" of the main window's navigation: the dialogs and boxes around
// DatabaseBackup.
class BackupCommands : public QObject
{
    Q_OBJECT
public:
    BackupCommands(const Session &session, QWidget *window);

    // Every user may take a backup.
    void backUp();
    // Administrators only; the others find the button disabled.
    void restore();

signals:
    // The restored records are in place and the connection is closed: the user logs in again.
    void databaseReplaced();

private:
    const Session &m_session;
    QWidget *m_window;
};
