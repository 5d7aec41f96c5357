/*
 * Tests OnDemandLibrary against the SQLite library that this test also links, and against names
 * that cannot be found. A function fetched by name must be the library's own. Each failure must
 * raise an AppError whose message names the library, the missing function and the task that needed
 * it.
 */
#include "data/AppError.h"
#include "spreadsheets/OnDemandLibrary.h"

#include <QtTest>

#include <sqlite3.h>

// The file-format libraries are opened by name on first use; when one is missing or of another
// version, the user must learn which library and what for, not meet a crash.
class TestOnDemandLibrary : public QObject
{
    Q_OBJECT

private slots:
    void aFunctionOfThePresentLibraryIsTheLibrarysOwn()
    {
        // SQLite serves as a library known to be installed, since this test links it directly.
        OnDemandLibrary sqlite(QStringLiteral("libsqlite3.so.0"), QStringLiteral("测试"));
        // decltype gives the function pointer type; the call through it must match the version
        // from the linked library.
        const auto version = sqlite.function<decltype(&sqlite3_libversion_number)>("sqlite3_libversion_number");
        QCOMPARE(version(), sqlite3_libversion_number());
    }

    void whatCannotBeOpenedIsNamed_data()
    {
        QTest::addColumn<QString>("soname");
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("no such library") << QStringLiteral("libno-such-library.so.7") << QByteArray("any")
                                         << QStringList{QStringLiteral("无法读取 Excel 工作簿："),
                                                        QStringLiteral("libno-such-library.so.7"),
                                                        QStringLiteral("请重新安装本程序")};
        QTest::newRow("no such function")
            << QStringLiteral("libsqlite3.so.0") << QByteArray("sqlite3_no_such_call")
            << QStringList{QStringLiteral("无法读取 Excel 工作簿："), QStringLiteral("libsqlite3.so.0"),
                           QStringLiteral("sqlite3_no_such_call"), QStringLiteral("版本不符")};
    }

    void whatCannotBeOpenedIsNamed()
    {
        QFETCH(QString, soname);
        QFETCH(QByteArray, function);
        QFETCH(QStringList, named);
        // The second argument is the task; the message puts 无法 in front of it, giving the expected
        // 无法读取 Excel 工作簿：.
        OnDemandLibrary library(soname, QStringLiteral("读取 Excel 工作簿"));
        // Asked twice: a failure is not remembered as success.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                // Any pointer type serves, as the call must throw before a pointer is returned.
                library.function<void (*)()>(function.constData());
                QFAIL("opened what does not exist");
            } catch (const AppError &error) {
                for (const QString &part : named)
                    QVERIFY2(error.message().contains(part), qPrintable(error.message()));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestOnDemandLibrary)
#include "TestOnDemandLibrary.moc"
