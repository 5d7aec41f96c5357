/*
 * Reads the process's peak resident memory from /proc and resets that peak, so a test can measure
 * the memory of one step alone.
 */
#include "SheetFiles.h"
#include "TestFiles.h"

#include <QFile>
#include <QRegularExpression>

namespace SheetFiles {

qint64 peakMemoryKb()
{
    const QString status = QString::fromLatin1(TestFiles::contentsOf(QStringLiteral("/proc/self/status")));
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB")).match(status);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

bool resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing 5 to clear_refs sets VmHWM back to the current resident size.
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

} // namespace SheetFiles
