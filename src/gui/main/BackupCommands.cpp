/*
 * Wraps DatabaseBackup in the dialogs of the backup and restore commands. Each builds a
 * DatabaseBackup for the session, shows the server-tools message and stops when it keeps no file,
 * then asks for a path and stops on an empty one. Restore also requires an administrator and a
 * confirmation, reports where the previous data were saved, then emits databaseReplaced.
 */
#include "BackupCommands.h"

#include "accounts/Session.h"
#include "setup/DatabaseBackup.h"
#include "gui/ui/FileDialog.h"
#include "gui/ui/Messages.h"

#include <QDateTime>
#include <QDir>
#include <QWidget>

namespace {

// Both file dialogs share this filter: .mdb and .bak files first, then any file.
QString databaseFilter()
{
    return QStringLiteral("员工档案数据库 (*.mdb *.bak);;所有文件 (*)");
}

} // namespace

BackupCommands::BackupCommands(const Session &session, QWidget *window)
    : QObject(window), m_session(session), m_window(window)
{
}

void BackupCommands::backUp()
{
    DatabaseBackup backup(m_session);
    if (!backup.keepsAFile()) {
        Messages::information(DatabaseBackup::serverToolsMessage());
        return;
    }
    // DatabaseBackup derives the proposed file name from the current time.
    const QString target = FileDialog::getSaveFileName(m_window, databaseFilter(),
                                                       backup.suggestedBackupPath(QDateTime::currentDateTime()));
    // An empty path means the dialog was cancelled, so nothing is written.
    if (target.isEmpty())
        return;
    // A refusal reaches the user through the handler's guard.
    backup.backupTo(target);
    Messages::information(QStringLiteral("数据已经备份到%1").arg(QDir::toNativeSeparators(target)));
}

void BackupCommands::restore()
{
    // Returns silently; ApplyAuthority also disables the button for non-administrators.
    if (!m_session.user().isAdministrator())
        return;
    DatabaseBackup backup(m_session);
    if (!backup.keepsAFile()) {
        Messages::information(DatabaseBackup::serverToolsMessage());
        return;
    }
    const QString source = FileDialog::getOpenFileName(m_window, databaseFilter());
    if (source.isEmpty())
        return;
    if (!Messages::confirm(
            QStringLiteral("恢复以后，现在的全部数据将被备份文件%1中的数据替换（现在的数据先另存一份）。您确认恢复吗?")
                .arg(QDir::toNativeSeparators(source))))
        return;
    // restoreFrom returns the path where the data being replaced were saved first.
    const QString kept = backup.restoreFrom(source, QDateTime::currentDateTime());
    Messages::information(
        QStringLiteral("数据已经恢复，恢复前的数据另存在%1。请重新登录。").arg(QDir::toNativeSeparators(kept)));
    // Emitted only after the message box is closed.
    emit databaseReplaced();
}
