#include "XlsOracle.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

namespace {

// The real-world workbooks: the folder EMPLOYEE_XLS_CORPUS names, which must then hold them (CI
// names it). Without it the comparison is skipped, so a clone depends on nothing outside itself.
struct XlsCorpus
{
    QString folder;
    QString origin;

    static XlsCorpus locate()
    {
        const QString named = qEnvironmentVariable("EMPLOYEE_XLS_CORPUS");
        if (!named.isEmpty())
            return {named, QStringLiteral("named by EMPLOYEE_XLS_CORPUS")};
        return {};
    }
};

} // namespace

// Every workbook of the real-world corpus read alike by our reader and by python3-xlrd.
class TestXlsCorpus : public QObject
{
    Q_OBJECT

private slots:
    void corpusMatchesXlrd_data();
    void corpusMatchesXlrd();
};

void TestXlsCorpus::corpusMatchesXlrd_data()
{
    QTest::addColumn<QString>("path");
    const XlsCorpus corpus = XlsCorpus::locate();
    if (corpus.folder.isEmpty()) {
        QTest::newRow("corpus not found") << QString();
        return;
    }
    const QDir folder(corpus.folder);
    const QStringList files = folder.entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name);
    // A corpus asked for by name must be there: a pass over nothing proves nothing.
    if (files.isEmpty())
        QTest::newRow("no corpus") << QString();
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << folder.filePath(file);
}

void TestXlsCorpus::corpusMatchesXlrd()
{
    const XlsCorpus corpus = XlsCorpus::locate();
    if (corpus.folder.isEmpty())
        QSKIP("real-world .xls corpus not found; run with EMPLOYEE_XLS_CORPUS=<folder> to compare it with xlrd");
    QFETCH(QString, path);
    QVERIFY2(
        !path.isEmpty(),
        qPrintable(QStringLiteral("no .xls files in the corpus folder \"%1\" (%2)").arg(corpus.folder, corpus.origin)));
    XlsOracle::compareWithXlrd(path);
}

QTEST_MAIN(TestXlsCorpus)
#include "TestXlsCorpus.moc"
