/*
 * Wraps Qt's open and save dialogs so that an answer set in advance with setNextFileName replaces
 * the next dialog of either kind, and records the filter each call offered. takeNext clears the
 * answer it returns, so one setNextFileName answers exactly one call.
 */
#include "FileDialog.h"

#include <QFileDialog>
#include <QRegularExpression>
#include <optional>

namespace FileDialog {

namespace {
std::optional<QString> g_nextFileName;
QString g_lastFilter;

std::optional<QString> takeNext(const QString &filter)
{
    g_lastFilter = filter;
    std::optional<QString> next = g_nextFileName;
    g_nextFileName.reset();
    return next;
}

// "CSV 文件 (*.csv)" -> "csv"; empty for a filter of several patterns or of none.
QString suffixOf(const QString &nameFilter)
{
    // "Excel 工作簿 (*.xlsx)" gives "xlsx"; "(*.csv *.txt)" gives an empty text, because the filter
    // must end in a single "(*.word)".
    static const QRegularExpression single(QStringLiteral("\\(\\*\\.(\\w+)\\)\\s*$"));
    return single.match(nameFilter).captured(1);
}
} // namespace

QString getOpenFileName(QWidget *parent, const QString &filter)
{
    if (auto next = takeNext(filter))
        return *next;
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

QString getSaveFileName(QWidget *parent, const QString &filter, const QString &suggestedName)
{
    if (auto next = takeNext(filter))
        return *next;
    QFileDialog dialog(parent, QString(), suggestedName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog adds the suffix before it asks whether to replace an existing file.
    dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
    // Choosing another filter in the dialog changes the suffix too, so choosing the CSV filter and
    // typing "a" gives "a.csv".
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString &chosen) { dialog.setDefaultSuffix(suffixOf(chosen)); });
    // Cancelling, or accepting with no file, gives an empty text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void setNextFileName(const QString &fileName)
{
    g_nextFileName = fileName;
}

bool nextFileNamePending()
{
    return g_nextFileName.has_value();
}

QString lastFilter()
{
    return g_lastFilter;
}

} // namespace FileDialog
