#pragma once

#include "spreadsheets/XlsSheet.h"

#include <QList>
#include <QString>
#include <QStringList>

// The independent side of the reader tests: python3-xlrd reading a workbook (xlrd_dump.py),
// python3-xlwt writing fixtures (xlwt_fixtures.py), and our reader's result in the same dump form.
namespace XlsOracle {

struct Dump
{
    bool rejected = false;
    QString reason;    // why xlrd refused the file
    QString note;      // how xlrd had to be helped to read it, if it had to
    QStringList lines; // "SHEET\t<name>" and "<row>\t<column>\t<text>" lines
};

// Empty when python could not be run; `problem` then says why.
Dump xlrdDump(const QString &workbookPath, QString *problem);
QStringList dumpOf(const QList<XlsSheet> &sheets);

// Writes the xlwt fixtures into dir; false (with the reason) when python failed.
bool writeXlwtFixtures(const QString &dir, QString *problem);

// "<number text>\t<date 1900>\t<date 1904>" for every value, computed by python.
QStringList pythonTexts(const QList<double> &values, QString *problem);

// Runs a python script from tests/spreadsheets with arguments; stdout as UTF-8, or false with the reason.
bool runScript(const QString &script, const QStringList &arguments, const QByteArray &input, QString *output,
               QString *problem);

QString scriptPath(const QString &script);

// The phrase every refusal of the .xls reader carries.
QString unreadablePhrase();

// Reads the workbook with our reader and with xlrd and fails the running test where they part:
// every cell alike, or both refusing it (or we refusing it on purpose, for a stated reason).
// Says in one line what was compared.
void compareWithXlrd(const QString &path);

} // namespace XlsOracle
