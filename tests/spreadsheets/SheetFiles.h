#pragma once

#include <QByteArray>
#include <QString>

// Small file helpers the spreadsheet tests share.
namespace SheetFiles {

bool write(const QString &path, const QByteArray &bytes);
QByteArray read(const QString &path);

// The process's peak resident memory (VmHWM) in kB, after resetPeakMemory() set it back to
// what is resident now; -1 where the system does not tell.
qint64 peakMemoryKb();
bool resetPeakMemory();

} // namespace SheetFiles
