/*
 * Checks three conversions for PostgreSQL text-format traffic. PostgresText::numbered turns :name
 * placeholders into $1, $2… and lists the names in order. valueText gives the bytes sent for a
 * parameter, or nothing for NULL. fromText reads a column's bytes and type oid back into a
 * QVariant.
 */
#include "data/PostgresText.h"

#include <QDate>
#include <QDateTime>
#include <QTest>

// What a statement and its values become on their way to a server, and how its answers read.
// A name found inside quotes, or a cast taken for a name, would send a value where the statement
// holds text; a value written wrongly would store something else than the user typed.
class TestPostgresText : public QObject
{
    Q_OBJECT

private slots:
    void namesBecomeNumbers_data();
    void namesBecomeNumbers();
    void valuesTravelAsText_data();
    void valuesTravelAsText();
    void columnsReadAsTheirTypes_data();
    void columnsReadAsTheirTypes();
};

void TestPostgresText::namesBecomeNumbers_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("numbered");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("in order") << QStringLiteral("update Person set 姓名=:name where id = :id")
                              << QStringLiteral("update Person set 姓名=$1 where id = $2")
                              << QStringList{QStringLiteral("name"), QStringLiteral("id")};
    // Each occurrence gets its own number even when the name repeats, so names holds dept twice
    // and the caller binds the value at both positions.
    QTest::newRow("a name twice") << QStringLiteral("select 1 where (:dept = 0 or BMID = :dept)")
                                  << QStringLiteral("select 1 where ($1 = 0 or BMID = $2)")
                                  << QStringList{QStringLiteral("dept"), QStringLiteral("dept")};
    // The double colon of a cast does not start a placeholder, so :ids becomes $1 while ::int[]
    // stays as written.
    QTest::newRow("cast") << QStringLiteral("select :ids::int[], cast(:x as text)")
                          << QStringLiteral("select $1::int[], cast($2 as text)")
                          << QStringList{QStringLiteral("ids"), QStringLiteral("x")};
    // Colons inside single-quoted strings, even after a doubled '' escape, and inside
    // double-quoted identifiers are left alone; only :yes is numbered.
    QTest::newRow("quoted text and identifier")
        << QStringLiteral("select ':no', \"a:b\", 'it''s :no' from t where c = :yes")
        << QStringLiteral("select ':no', \"a:b\", 'it''s :no' from t where c = $1")
        << QStringList{QStringLiteral("yes")};
    // Neither the 1:2 slice nor the quoted time is taken as a name, while a name may hold an
    // underscore and a digit.
    QTest::newRow("array slice and time")
        << QStringLiteral("select a[1:2], '12:30' where b=:v_1") << QStringLiteral("select a[1:2], '12:30' where b=$1")
        << QStringList{QStringLiteral("v_1")};
    QTest::newRow("no names") << QStringLiteral("select 1") << QStringLiteral("select 1") << QStringList();
    // An unclosed quote makes the rest of the statement count as quoted, so nothing is numbered.
    QTest::newRow("unclosed quote") << QStringLiteral("select ':x") << QStringLiteral("select ':x") << QStringList();
}

void TestPostgresText::namesBecomeNumbers()
{
    QFETCH(QString, sql);
    QFETCH(QString, numbered);
    QFETCH(QStringList, names);
    const PostgresText::Numbered result = PostgresText::numbered(sql);
    QCOMPARE(QString::fromUtf8(result.sql), numbered);
    QCOMPARE(result.names, names);
}

void TestPostgresText::valuesTravelAsText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<QByteArray>("text");

    // Text goes out as plain UTF-8 with backslash, quote and tab unescaped, since the value never
    // enters the statement text.
    QTest::newRow("text") << QVariant(QStringLiteral("张三 \\ ' \t")) << false
                          << QStringLiteral("张三 \\ ' \t").toUtf8();
    // An empty but non-null string sends zero bytes, not NULL; only null or invalid values,
    // including an invalid date, send nothing.
    QTest::newRow("empty text is no NULL") << QVariant(QStringLiteral("")) << false << QByteArray("");
    QTest::newRow("null text") << QVariant(QString()) << true << QByteArray();
    QTest::newRow("typed NULL") << QVariant(QMetaType::fromType<QString>()) << true << QByteArray();
    QTest::newRow("no value") << QVariant() << true << QByteArray();
    QTest::newRow("integer") << QVariant(-42) << false << QByteArray("-42");
    // 1 shifted left by 40 is 1099511627776, beyond int range, so 64-bit values must not be cut
    // short.
    QTest::newRow("long") << QVariant(qlonglong(1) << 40) << false << QByteArray("1099511627776");
    QTest::newRow("bool") << QVariant(true) << false << QByteArray("true");
    QTest::newRow("date") << QVariant(QDate(2026, 2, 3)) << false << QByteArray("2026-02-03");
    QTest::newRow("invalid date") << QVariant(QDate()) << true << QByteArray();
    QTest::newRow("double") << QVariant(0.1) << false << QByteArray("0.1");
}

void TestPostgresText::valuesTravelAsText()
{
    QFETCH(QVariant, value);
    QFETCH(bool, isNull);
    QFETCH(QByteArray, text);
    const std::optional<QByteArray> sent = PostgresText::valueText(value);
    // An empty optional stands for NULL, so its absence must match isNull before the bytes are
    // compared.
    QCOMPARE(!sent.has_value(), isNull);
    if (sent)
        QCOMPARE(*sent, text);
}

void TestPostgresText::columnsReadAsTheirTypes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<uint>("oid");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<QVariant>("value");

    // The row tags name the PostgreSQL type each oid stands for, and each must map to the matching
    // Qt type.
    QTest::newRow("int4") << QByteArray("7") << 23u << false << QVariant(7);
    QTest::newRow("int8") << QByteArray("-9000000000") << 20u << false << QVariant(qlonglong(-9000000000));
    QTest::newRow("bool") << QByteArray("t") << 16u << false << QVariant(true);
    QTest::newRow("numeric") << QByteArray("2.5") << 1700u << false << QVariant(2.5);
    QTest::newRow("date") << QByteArray("2001-12-31") << 1082u << false << QVariant(QDate(2001, 12, 31));
    // An oid with no fixed meaning falls back to a string, keeping quote and non-ASCII characters.
    QTest::newRow("citext (no fixed oid)")
        << QByteArray("O'Brien 张") << 90001u << false << QVariant(QStringLiteral("O'Brien 张"));
    // A NULL column still reads as a null QVariant of the column's type, not an invalid QVariant.
    QTest::newRow("null date") << QByteArray() << 1082u << true << QVariant(QMetaType::fromType<QDate>());
    QTest::newRow("null text") << QByteArray() << 25u << true << QVariant(QMetaType::fromType<QString>());
}

void TestPostgresText::columnsReadAsTheirTypes()
{
    QFETCH(QByteArray, text);
    QFETCH(uint, oid);
    QFETCH(bool, isNull);
    QFETCH(QVariant, value);
    const QVariant read = PostgresText::fromText(text.constData(), int(text.size()), oid, isNull);
    // Types are compared first because QVariant equality can hold across types; isNull then
    // separates a null from an empty value.
    QCOMPARE(read.metaType(), value.metaType());
    QCOMPARE(read.isNull(), value.isNull());
    QCOMPARE(read, value);
}

QTEST_GUILESS_MAIN(TestPostgresText)
#include "TestPostgresText.moc"
