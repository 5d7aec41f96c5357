#pragma once

#include <QObject>

class QWidget;
class TDataModuleSMS;

// "备份数据" and "恢复数据" of the main window's navigation: the dialogs and boxes around
// DatabaseBackup.
class BackupCommands : public QObject
{
    Q_OBJECT
public:
    explicit BackupCommands(TDataModuleSMS &data, QWidget *window);

    // Every user may take a backup.
    void backUp();
    // Administrators only; the others find the button disabled.
    void restore();

signals:
    // The restored records are in place and the connection is closed: the user logs in again.
    void databaseReplaced();

private:
    TDataModuleSMS &m_data;
    QWidget *m_window;
};
