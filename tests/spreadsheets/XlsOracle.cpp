/*
 * Runs Python scripts as an outside reader, encryptor and fixture writer, and compares what they
 * print with the project's own readers. Every call goes through runScript, which starts the
 * configured interpreter on a script from the test scripts directory, feeds it stdin and returns
 * stdout or a problem text. dumpOfScript turns a script's "OK" or "REJECTED" output into a Dump.
 * dumpOf prints our sheets in the same escaped, tab-separated lines, so two dumps can be compared
 * as string lists and firstDifference can name where they part.
 */
#include "XlsOracle.h"

#include "data/AppError.h"
#include "spreadsheets/XlsReader.h"
#include "spreadsheets/XlsxReader.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <cstring>

namespace XlsOracle {

namespace {

// The backslash is doubled first, so the backslashes added for tab, newline and return are not
// doubled again. A cell holding a tab then stays on one line, and the tab between row, column and
// text stays the only separator.
QString escaped(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"));
}

// When the script cannot run, the Dump stays default: not rejected and with no lines. Output whose
// first line is neither "OK" nor "REJECTED" also leaves it default and sets problem.
Dump dumpOfScript(const QString &script, const QStringList &arguments, QString *problem)
{
    Dump dump;
    QString output;
    if (!runScript(script, arguments, {}, &output, problem))
        return dump;
    QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("REJECTED\t"))) {
        dump.rejected = true;
        // mid(9) drops the nine characters of "REJECTED\t".
        dump.reason = lines.first().mid(9);
    } else if (!lines.isEmpty()
               && (lines.first() == QLatin1String("OK") || lines.first().startsWith(QLatin1String("OK\t")))) {
        // mid(3) drops "OK\t", and a bare "OK" gives an empty note.
        dump.note = lines.takeFirst().mid(3);
        dump.lines = lines;
    } else {
        *problem = QStringLiteral("unexpected %1 output: ").arg(script) + output.left(200);
    }
    return dump;
}

} // namespace

QString firstDifference(const QStringList &ours, const QStringList &theirs)
{
    for (qsizetype i = 0; i < qMax(ours.size(), theirs.size()); ++i) {
        const QString a = ours.value(i, QStringLiteral("<none>"));
        const QString b = theirs.value(i, QStringLiteral("<none>"));
        if (a != b)
            return QStringLiteral("line %1: ours \"%2\", python \"%3\"").arg(i).arg(a.left(120), b.left(120));
    }
    return QString();
}

QString unreadablePhrase()
{
    return QStringLiteral("不是可读取的 Excel 97-2003 工作簿");
}

QString scriptPath(const QString &script)
{
    return QDir(QStringLiteral(EMPLOYEE_XLS_TEST_SCRIPTS)).filePath(script);
}

// Blocks until the script ends. A failed start, a crash, a nonzero exit code or more than 300000
// ms (five minutes) returns false with stderr as the reason. output is written only on success.
bool runScript(const QString &script, const QStringList &arguments, const QByteArray &input, QString *output,
               QString *problem)
{
    QProcess python;
    python.start(QStringLiteral(EMPLOYEE_XLRD_PYTHON), QStringList{scriptPath(script)} + arguments);
    if (!python.waitForStarted()) {
        *problem
            = QStringLiteral("cannot start %1: %2").arg(QStringLiteral(EMPLOYEE_XLRD_PYTHON), python.errorString());
        return false;
    }
    python.write(input);
    // Closing stdin after writing all of input lets a script that reads to the end of its input
    // finish.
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
    return dumpOfScript(QStringLiteral("xlrd_dump.py"), {QStringLiteral("workbook"), workbookPath}, problem);
}

Dump openpyxlDump(const QString &workbookPath, QString *problem)
{
    return dumpOfScript(QStringLiteral("xlsx_dump.py"), {QStringLiteral("workbook"), workbookPath}, problem);
}

// The script reads plain from stdin and writes the encrypted stream to the temporary file named in
// its arguments; its stdout is not used. The file is removed when output goes out of scope, after
// it has been read.
QByteArray encryptedStream(const QByteArray &plain, const QString &method, const QString &password, QString *problem)
{
    QTemporaryFile output;
    if (!output.open()) {
        *problem = QStringLiteral("cannot make a temporary file: ") + output.errorString();
        return {};
    }
    QString ignored;
    if (!runScript(QStringLiteral("xls_encrypt.py"), {method, password, output.fileName()}, plain, &ignored, problem))
        return {};
    return output.readAll();
}

QStringList csvDump(const QString &path, const QString &codec, QChar separator, QString *problem)
{
    QString output;
    if (!runScript(QStringLiteral("csv_dump.py"),
                   {path, codec, separator == QLatin1Char('\t') ? QStringLiteral("tab") : QStringLiteral("comma")}, {},
                   &output, problem))
        return {};
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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

bool writeXlsxFixtures(const QString &dir, QString *problem)
{
    QString output;
    return runScript(QStringLiteral("xlsx_fixtures.py"), {dir}, {}, &output, problem);
}

// Each double is sent as its 64-bit pattern in 16 lowercase hex digits, zero-padded, so Python
// gets the exact value with no decimal rounding. For example, 1.0 goes as "3ff0000000000000".
QStringList pythonTexts(const QList<double> &values, QString *problem)
{
    QByteArray input;
    for (double value : values) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        input += QByteArray::number(bits, 16).rightJustified(16, '0') + '\n';
    }
    QString output;
    if (!runScript(QStringLiteral("xlrd_dump.py"), {QStringLiteral("numbers")}, input, &output, problem))
        return {};
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

namespace {

// A refusal by Python must be matched by our reader failing with the unreadable phrase. Otherwise
// our reader must succeed and print the same lines. A failed check returns from this function, not
// from the caller.
void compareWith(const QString &path, const Dump &theirs)
{
    const QString fileName = QFileInfo(path).fileName();
    QList<XlsSheet> sheets;
    QString ourError;
    try {
        sheets = XlsReader::readFile(path);
    } catch (const AppError &error) {
        ourError = error.message();
    }

    if (theirs.rejected) {
        QVERIFY2(!ourError.isEmpty(),
                 qPrintable(QStringLiteral("xlrd rejects %1 (%2) but we read it").arg(fileName, theirs.reason)));
        QVERIFY2(ourError.contains(unreadablePhrase()), qPrintable(ourError));
        qInfo("%s: xlrd rejects it (%s); we fail with: %s", qPrintable(fileName), qPrintable(theirs.reason),
              qPrintable(ourError));
        return;
    }
    QVERIFY2(ourError.isEmpty(), qPrintable(QStringLiteral("xlrd reads %1 but we fail: %2").arg(fileName, ourError)));
    const QStringList ours = dumpOf(sheets);
    QVERIFY2(ours == theirs.lines, qPrintable(fileName + QStringLiteral(": ") + firstDifference(ours, theirs.lines)));
    // The cells are the lines that are not "SHEET" lines.
    const qsizetype cells = std::count_if(
        ours.cbegin(), ours.cend(), [](const QString &line) { return !line.startsWith(QLatin1String("SHEET\t")); });
    qInfo("%s: %d sheets, %d cells identical to xlrd%s", qPrintable(fileName), int(sheets.size()), int(cells),
          qPrintable(theirs.note.isEmpty() ? QString() : QStringLiteral(" (xlrd ") + theirs.note + QLatin1Char(')')));
}

} // namespace

void compareWithXlrd(const QString &path)
{
    QString problem;
    const Dump theirs = xlrdDump(path, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    compareWith(path, theirs);
}

// Unlike compareWithXlrd, a refusal by the Python side fails the test here.
void compareDecryptedWithXlrd(const QString &path, const QString &password)
{
    QString problem;
    const Dump theirs
        = dumpOfScript(QStringLiteral("xlrd_dump.py"), {QStringLiteral("encrypted"), path, password}, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY2(!theirs.rejected, qPrintable(QStringLiteral("msoffcrypto-tool and xlrd reject it: ") + theirs.reason));
    compareWith(path, theirs);
}

} // namespace XlsOracle

namespace XlsOracle {

// An openpyxl refusal or an XlsxReader error fails the test. The cell count is the line count
// minus one "SHEET" line per sheet.
void compareWithOpenpyxl(const QString &path)
{
    QString problem;
    const Dump theirs = openpyxlDump(path, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QString fileName = QFileInfo(path).fileName();
    QVERIFY2(!theirs.rejected, qPrintable(QStringLiteral("openpyxl rejects %1: %2").arg(fileName, theirs.reason)));
    QList<XlsSheet> sheets;
    try {
        sheets = XlsxReader::readFile(path);
    } catch (const AppError &error) {
        QFAIL(qPrintable(QStringLiteral("openpyxl reads %1 but we fail: %2").arg(fileName, error.message())));
    }
    const QStringList ours = dumpOf(sheets);
    QVERIFY2(ours == theirs.lines, qPrintable(fileName + QStringLiteral(": ") + firstDifference(ours, theirs.lines)));
    qInfo("%s: %d sheets, %d cells identical to openpyxl", qPrintable(fileName), int(sheets.size()),
          int(ours.size() - sheets.size()));
}

} // namespace XlsOracle
