#pragma once

#include <QByteArray>
#include <QString>

// How much memory the process took at most, for the tests that bound a reader's memory.
namespace SheetFiles {

// The process's peak resident memory (VmHWM) in kB, after resetPeakMemory() set it back to
// what is resident now; -1 where the system does not tell.
qint64 peakMemoryKb();
bool resetPeakMemory();

} // namespace SheetFiles
