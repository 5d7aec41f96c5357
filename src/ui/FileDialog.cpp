/*
 * Wraps the Qt open and save dialogs so that a name set beforehand with setNextFileName is
 * returned once, in place of showing a dialog. takeNext clears that name, so the following call
 * shows the real dialog again.
 */
#include "FileDialog.h"

#include <QFileDialog>
#include <optional>

namespace FileDialog {

namespace {
std::optional<QString> g_nextFileName;

std::optional<QString> takeNext()
{
    std::optional<QString> next = g_nextFileName;
    g_nextFileName.reset();
    return next;
}
} // namespace

QString getOpenFileName(QWidget *parent, const QString &filter)
{
    if (auto next = takeNext())
        return *next;
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

QString getSaveFileName(QWidget *parent, const QString &filter, const QString &suggestedName)
{
    if (auto next = takeNext())
        return *next;
    return QFileDialog::getSaveFileName(parent, QString(), suggestedName, filter);
}

void setNextFileName(const QString &fileName)
{
    g_nextFileName = fileName;
}

bool nextFileNamePending()
{
    return g_nextFileName.has_value();
}

} // namespace FileDialog
