/*
 * Runs Python helper scripts with the interpreter and script folder fixed at build time, and turns
 * what they print into lines comparable with the program's own reading of a workbook. runScript is
 * the single path to the process: it feeds standard input and hands back standard output or a
 * problem text. xlrdDump parses the workbook dump, dumpOf renders XlsSheet cells in the same
 * tab-separated layout with the same escaping, so the two line lists can be compared one by one.
 * pythonTexts sends exact double bit patterns and returns the texts the script prints.
 */
#include "XlsOracle.h"

#include <QDir>
#include <QProcess>

#include <cstring>

namespace XlsOracle {

namespace {

// Backslashes are doubled first so those added for tab, newline and carriage return are not
// doubled again; a cell "a<TAB>b" becomes "a\tb", keeping each cell on one tab-separated line.
QString escaped(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"));
}

} // namespace

QString scriptPath(const QString &script)
{
    return QDir(QStringLiteral(EMPLOYEE_XLS_TEST_SCRIPTS)).filePath(script);
}

bool runScript(const QString &script, const QStringList &arguments, const QByteArray &input, QString *output,
               QString *problem)
{
    QProcess python;
    python.start(QStringLiteral(EMPLOYEE_XLRD_PYTHON), QStringList{scriptPath(script)} + arguments);
    if (!python.waitForStarted()) {
        *problem = QStringLiteral("cannot start %1: %2").arg(QStringLiteral(EMPLOYEE_XLRD_PYTHON), python.errorString());
        return false;
    }
    // Closing the write channel gives the script end of input; a missed 5-minute limit, a crash or
    // a non-zero exit all report standard error instead.
    python.write(input);
    python.closeWriteChannel();
    if (!python.waitForFinished(300000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        *problem = QStringLiteral("%1 failed: %2").arg(script, QString::fromUtf8(python.readAllStandardError()));
        return false;
    }
    *output = QString::fromUtf8(python.readAllStandardOutput());
    return true;
}

Dump xlrdDump(const QString &workbookPath, QString *problem)
{
    Dump dump;
    QString output;
    if (!runScript(QStringLiteral("xlrd_dump.py"), {QStringLiteral("workbook"), workbookPath}, {}, &output, problem))
        return dump;
    QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first line tells the outcome: "REJECTED\t" (nine characters) before a reason, or "OK"
    // with an optional "\t" and note; mid(3) on a bare "OK" gives an empty note. Empty lines are
    // already dropped, and any other first line leaves the dump empty and sets problem.
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("REJECTED\t"))) {
        dump.rejected = true;
        dump.reason = lines.first().mid(9);
    } else if (!lines.isEmpty() && (lines.first() == QLatin1String("OK") || lines.first().startsWith(QLatin1String("OK\t")))) {
        dump.note = lines.takeFirst().mid(3);
        dump.lines = lines;
    } else {
        *problem = QStringLiteral("unexpected xlrd_dump output: ") + output.left(200);
    }
    return dump;
}

QStringList dumpOf(const QList<XlsSheet> &sheets)
{
    QStringList lines;
    for (const XlsSheet &sheet : sheets) {
        lines.append(QStringLiteral("SHEET\t") + escaped(sheet.name()));
        for (const XlsSheet::Cell &cell : sheet.cells())
            lines.append(QStringLiteral("%1\t%2\t%3").arg(cell.row).arg(cell.column).arg(escaped(cell.text)));
    }
    return lines;
}

bool writeXlwtFixtures(const QString &dir, QString *problem)
{
    QString output;
    return runScript(QStringLiteral("xlwt_fixtures.py"), {dir}, {}, &output, problem);
}

QStringList pythonTexts(const QList<double> &values, QString *problem)
{
    QByteArray input;
    for (double value : values) {
        quint64 bits;
        // The double's bits go as sixteen zero-padded hex digits, one value per line, e.g. 1.0 as
        // 3ff0000000000000, so the script receives the exact value with no decimal rounding on the
        // way.
        std::memcpy(&bits, &value, sizeof bits);
        input += QByteArray::number(bits, 16).rightJustified(16, '0') + '\n';
    }
    QString output;
    if (!runScript(QStringLiteral("xlrd_dump.py"), {QStringLiteral("numbers")}, input, &output, problem))
        return {};
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace XlsOracle
