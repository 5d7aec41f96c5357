#pragma once

#include "spreadsheets/XlsSheet.h"

#include <QList>
#include <QString>
#include <QStringList>

// The independent side of the reader and writer tests: python3-xlrd reading a workbook
// (xlrd_dump.py, with python3-msoffcrypto-tool decrypting it first where it is encrypted),
// python3-xlwt writing fixtures (xlwt_fixtures.py), an encryptor of workbooks written from the
// formats' description (xls_encrypt.py), python3-openpyxl reading an .xlsx (xlsx_dump.py),
// python3-xlsxwriter and openpyxl writing .xlsx fixtures (xlsx_fixtures.py), Python's csv module
// reading a CSV file (csv_dump.py), and our readers' results in the same dump form.
namespace XlsOracle {

struct Dump
{
    bool rejected = false;
    QString reason; // why the python reader refused the file
    QString note; // how the python reader had to be helped to read it, if it had to
    QStringList lines; // "SHEET\t<name>" and "<row>\t<column>\t<text>" lines
};

// Empty when python could not be run; `problem` then says why.
Dump xlrdDump(const QString &workbookPath, QString *problem);
// The same for python3-openpyxl reading an .xlsx workbook.
Dump openpyxlDump(const QString &workbookPath, QString *problem);
// The cells of our sheets as the dumps print them.
QStringList dumpOf(const QList<XlsSheet> &sheets);
// "<row>\t<column>\t<text>" lines of Python's csv module reading the file with the given codec
// and separator (',' or '\t').
QStringList csvDump(const QString &path, const QString &codec, QChar separator, QString *problem);

// Writes the xlwt fixtures into dir; false (with the reason) when python failed.
bool writeXlwtFixtures(const QString &dir, QString *problem);
// Writes the .xlsx fixtures (xlsxwriter, openpyxl and packages put together part by part) into dir.
bool writeXlsxFixtures(const QString &dir, QString *problem);

// "<number text>\t<date 1900>\t<date 1904>" for every value, computed by python.
QStringList pythonTexts(const QList<double> &values, QString *problem);

// Runs a python script from tests/spreadsheets with arguments; stdout as UTF-8, or false with the reason.
bool runScript(const QString &script, const QStringList &arguments, const QByteArray &input, QString *output,
               QString *problem);

QString scriptPath(const QString &script);

// The phrase every refusal of the .xls reader carries.
QString unreadablePhrase();

// Reads the workbook with our reader and with xlrd and fails the running test where they part:
// every cell alike, or both refusing it. Says in one line what was compared.
void compareWithXlrd(const QString &path);
// The same for an encrypted workbook, which python3-msoffcrypto-tool decrypts with the password
// before xlrd reads it; both must read it.
void compareDecryptedWithXlrd(const QString &path, const QString &password);

// A bare workbook stream encrypted as Excel does (xls_encrypt.py): method "xor", "rc4",
// "cryptoapi40" or "cryptoapi128". Empty when python failed; `problem` then says why.
QByteArray encryptedStream(const QByteArray &plain, const QString &method, const QString &password, QString *problem);
// The same for an .xlsx workbook, our XlsxReader against openpyxl; both must read it.
void compareWithOpenpyxl(const QString &path);

// The first line where two dumps part, for a failure message that shows the difference.
QString firstDifference(const QStringList &ours, const QStringList &theirs);

} // namespace XlsOracle
