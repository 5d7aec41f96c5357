#pragma once

#include <QString>

class QWidget;

// The open-file dialog behind one call, so that tests can give the answer instead.
namespace FileDialog {

// The chosen file's full path, or an empty text when the user cancelled.
QString getOpenFileName(QWidget *parent, const QString &filter);
// A name typed without a suffix gets the suffix of the filter chosen, "*.csv" giving ".csv".
QString getSaveFileName(QWidget *parent, const QString &filter, const QString &suggestedName = QString());

// The next call returns this instead of showing a dialog (an empty text answers "cancel").
void setNextFileName(const QString &fileName);
// Whether an answer given by setNextFileName is still waiting for its dialog.
bool nextFileNamePending();
// The filter the last call offered, whether or not a dialog was shown.
QString lastFilter();

} // namespace FileDialog
