/*
 * Tests two text helpers with data-driven rows. Text::trimmed removes characters with codes up to
 * 32 from both ends only, so inner blanks and the full-width blank U+3000 stay. Text::gbkLength
 * counts the bytes a string takes in GBK rather than its characters, and the same test pins
 * Text::toGbk's output for one character.
 */
#include "data/TextHelpers.h"

#include <QTest>

class TestText : public QObject
{
    Q_OBJECT

private slots:
    void trimmingRemovesCodesUpTo32_data();
    void trimmingRemovesCodesUpTo32();
    void lengthCountsGbkBytes_data();
    void lengthCountsGbkBytes();
};

void TestText::trimmingRemovesCodesUpTo32_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("blanks") << QStringLiteral("  张三  ") << QStringLiteral("张三");
    QTest::newRow("tabs and line breaks") << QStringLiteral("\t\r\n张 三\r\n") << QStringLiteral("张 三");
    QTest::newRow("control characters") << QString(QChar(1)) + QStringLiteral("a") + QChar(31) << QStringLiteral("a");
    QTest::newRow("inner blanks stay") << QStringLiteral(" a  b ") << QStringLiteral("a  b");
    // U+3000 is above code 32, so it is not trimmed even though it looks like a blank; the
    // expected text equals the typed text.
    QTest::newRow("full-width blank stays") << QStringLiteral("\u3000张三\u3000") << QStringLiteral("\u3000张三\u3000");
    // Every character is removed here. The expected value is QString(), and QString compares a
    // null string and an empty one as equal, so either form of result passes.
    QTest::newRow("only blanks") << QStringLiteral("   ") << QString();
}

void TestText::trimmingRemovesCodesUpTo32()
{
    QFETCH(QString, typed);
    QFETCH(QString, trimmed);
    QCOMPARE(Text::trimmed(typed), trimmed);
}

void TestText::lengthCountsGbkBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::newRow("eleven digits") << QStringLiteral("13800138000") << 11;
    QTest::newRow("space and ten digits") << QStringLiteral(" 1380013800") << 11;
    // Each full-width digit takes two GBK bytes, so 11 digits give 22, while the 11 ASCII
    // characters of the rows above count one byte each.
    QTest::newRow("eleven full-width digits") << QStringLiteral("１３８００１３８０００") << 22;
    QTest::newRow("Chinese") << QStringLiteral("张三") << 4;
    QTest::newRow("empty") << QString() << 0;
}

void TestText::lengthCountsGbkBytes()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QCOMPARE(Text::gbkLength(text), length);
    // This check does not depend on the row and runs once per row. It fixes the two bytes one
    // character encodes to, which agrees with the "Chinese" row's 2 characters giving 4.
    QCOMPARE(Text::toGbk(QStringLiteral("张")), QByteArray("\xD5\xC5"));
}

QTEST_GUILESS_MAIN(TestText)
#include "TestText.moc"
