/*
 * Tests ResidentIdNumber::check, which normalizes a typed resident ID number and reports the first
 * fault found together with the stored form, birth date, sex and messages. A fixed table of cases
 * is checked directly. The same table and 3000 generated numbers are also sent to a Python script
 * built on python3-stdnum's cn.ric, and its check character and date reading must agree with the
 * class. Every check uses kToday as the current date. If the script cannot start or finish, the
 * test fails instead of being skipped.
 */
#include "data/ResidentIdNumber.h"

#include <QProcess>
#include <QTest>

using Fault = ResidentIdNumber::Fault;

namespace {

// Every check runs as of this day, so that "not in the future" holds still.
const QDate kToday(2025, 6, 30);

// python3-stdnum's cn.ric through ric_oracle.py; the lines it prints, or a failure of the test.
QStringList oracle(const QStringList &arguments, const QString &input, QString *problem)
{
    QProcess python;
    // The interpreter and script paths come from build-time macros, and the extra arguments select
    // the script's mode.
    python.start(QStringLiteral(EMPLOYEE_XLRD_PYTHON), QStringList{QStringLiteral(EMPLOYEE_RIC_ORACLE)} + arguments);
    if (!python.waitForStarted()) {
        *problem = python.errorString();
        return {};
    }
    python.write(input.toUtf8());
    // Closing the write channel signals end of input, so a script that reads stdin to the end can
    // finish.
    python.closeWriteChannel();
    // A run over two minutes, an abnormal exit or a nonzero exit code all count as failure, and
    // the script's standard error then becomes the problem text.
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        *problem = QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    // Empty lines are dropped, so callers must check how many lines came back.
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// One table row holds the typed input, the expected fault and the normalized form that is stored.
struct Case
{
    const char *tag;
    QString typed;
    Fault fault;
    QString stored;
    // Faulty rows keep an invalid date and an empty sex, and the test demands exactly that: a
    // number with a fault reports no birth date and no sex.
    QDate born = {}; // for a valid number
    QString sex = {};
};

QList<Case> cases()
{
    // Normalizing drops blanks anywhere, including tab and the full-width space U+3000, and
    // upper-cases a trailing x. Full-width digits are kept as typed and reported, not converted,
    // and blanks-only input normalizes to an empty string.
    return {
        {"valid, check X", QStringLiteral("11010519491231002X"), Fault::None, QStringLiteral("11010519491231002X"),
         QDate(1949, 12, 31), QStringLiteral("女")},
        {"valid, lower-case x", QStringLiteral("11010519491231002x"), Fault::None, QStringLiteral("11010519491231002X"),
         QDate(1949, 12, 31), QStringLiteral("女")},
        {"valid, blanks inside", QStringLiteral("110105 19491231 002x"), Fault::None,
         QStringLiteral("11010519491231002X"), QDate(1949, 12, 31), QStringLiteral("女")},
        {"valid, blanks around", QStringLiteral(" 110105194912310011\t"), Fault::None,
         QStringLiteral("110105194912310011"), QDate(1949, 12, 31), QStringLiteral("男")},
        {"valid, full-width blank", QStringLiteral("110105\u3000194912310011"), Fault::None,
         QStringLiteral("110105194912310011"), QDate(1949, 12, 31), QStringLiteral("男")},
        {"valid, 29 February 2000", QStringLiteral("440304200002290030"), Fault::None,
         QStringLiteral("440304200002290030"), QDate(2000, 2, 29), QStringLiteral("男")},
        {"valid, Hong Kong", QStringLiteral("810000199506170042"), Fault::None, QStringLiteral("810000199506170042"),
         QDate(1995, 6, 17), QStringLiteral("女")},
        {"valid, Taiwan residence permit", QStringLiteral("830000198001010050"), Fault::None,
         QStringLiteral("830000198001010050"), QDate(1980, 1, 1), QStringLiteral("男")},
        {"valid, 1 January 1900", QStringLiteral("11010519000101001X"), Fault::None,
         QStringLiteral("11010519000101001X"), QDate(1900, 1, 1), QStringLiteral("男")},
        {"valid, born today", QStringLiteral("110105202506300018"), Fault::None, QStringLiteral("110105202506300018"),
         kToday, QStringLiteral("男")},
        {"no 29 February 1900", QStringLiteral("440304190002290034"), Fault::NoSuchDate,
         QStringLiteral("440304190002290034")},
        {"no 30 February", QStringLiteral("110105194902300020"), Fault::NoSuchDate,
         QStringLiteral("110105194902300020")},
        {"born tomorrow", QStringLiteral("110105202507010012"), Fault::DateInFuture,
         QStringLiteral("110105202507010012")},
        {"born 2030", QStringLiteral("11010520300101001x"), Fault::DateInFuture, QStringLiteral("11010520300101001X")},
        {"born 1899", QStringLiteral("110105189912310015"), Fault::DateBefore1900,
         QStringLiteral("110105189912310015")},
        {"province 99", QStringLiteral("990105194912310023"), Fault::Province, QStringLiteral("990105194912310023")},
        {"province 10", QStringLiteral("100105194912310028"), Fault::Province, QStringLiteral("100105194912310028")},
        {"check character wrong", QStringLiteral("110105194912310098"), Fault::CheckCharacter,
         QStringLiteral("110105194912310098")},
        {"X where a digit belongs", QStringLiteral("11010519491231001x"), Fault::CheckCharacter,
         QStringLiteral("11010519491231001X")},
        {"letter at the end", QStringLiteral("11010519491231002Y"), Fault::Characters,
         QStringLiteral("11010519491231002Y")},
        {"X inside", QStringLiteral("1101051949123100X2"), Fault::Characters, QStringLiteral("1101051949123100X2")},
        {"full-width digits", QStringLiteral("１１０１０５１９４９１２３１００２Ｘ"), Fault::FullWidthDigits,
         QStringLiteral("１１０１０５１９４９１２３１００２Ｘ")},
        {"17 digits", QStringLiteral("11010519491231002"), Fault::Length, QStringLiteral("11010519491231002")},
        {"19 characters", QStringLiteral("11010519491231002X1"), Fault::Length, QStringLiteral("11010519491231002X1")},
        {"16 digits", QStringLiteral("1101054912310021"), Fault::Length, QStringLiteral("1101054912310021")},
        {"empty", QString(), Fault::Empty, QString()},
        {"blanks only", QStringLiteral("   "), Fault::Empty, QString()},
        {"15 digits, valid", QStringLiteral("110105491231002"), Fault::None, QStringLiteral("110105491231002"),
         QDate(1949, 12, 31), QStringLiteral("女")},
        {"15 digits, valid, male, blanks", QStringLiteral("110105 491231 001"), Fault::None,
         QStringLiteral("110105491231001"), QDate(1949, 12, 31), QStringLiteral("男")},
        {"15 digits, no 30 February", QStringLiteral("110105490230002"), Fault::NoSuchDate,
         QStringLiteral("110105490230002")},
        {"15 digits, month 13", QStringLiteral("110105491331002"), Fault::NoSuchDate,
         QStringLiteral("110105491331002")},
        {"15 digits, province 99", QStringLiteral("990105491231002"), Fault::Province,
         QStringLiteral("990105491231002")},
        {"15 digits, X at the end", QStringLiteral("11010549123100X"), Fault::Characters,
         QStringLiteral("11010549123100X")},
    };
}

} // namespace

// The ID number check, against a table of numbers and, for the check character and the date,
// against python3-stdnum's cn.ric.
class TestResidentIdNumber : public QObject
{
    Q_OBJECT

private slots:
    void tableOfNumbers_data();
    void tableOfNumbers();
    void tableAgreesWithStdnum();
    void randomNumbersAgreeWithStdnum();
    void problemsSayWhichCheckFailed_data();
    void problemsSayWhichCheckFailed();
};

void TestResidentIdNumber::tableOfNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("born");
    QTest::addColumn<QString>("sex");
    for (const Case &c : cases())
        QTest::newRow(c.tag) << c.typed << int(c.fault) << c.stored << c.born << c.sex;
}

void TestResidentIdNumber::tableOfNumbers()
{
    QFETCH(QString, typed);
    QFETCH(int, fault);
    QFETCH(QString, stored);
    QFETCH(QDate, born);
    QFETCH(QString, sex);

    // Because of kToday, the born-today row stays valid and born-tomorrow stays in the future.
    const ResidentIdNumber number = ResidentIdNumber::check(typed, kToday);
    QCOMPARE(int(number.fault()), fault);
    QCOMPARE(number.number(), stored);
    // normalized alone must produce the same stored form that the full check keeps.
    QCOMPARE(ResidentIdNumber::normalized(typed), stored);
    QCOMPARE(number.isValid(), Fault(fault) == Fault::None);
    QCOMPARE(number.birthDate(), born);
    QCOMPARE(number.sex(), sex);
    // Only a valid number or empty input has no message, so every other fault must explain itself.
    QCOMPARE(number.problem().isEmpty(), Fault(fault) == Fault::None || Fault(fault) == Fault::Empty);
    // The stored form is checked alike: normalizing twice changes nothing.
    QCOMPARE(int(ResidentIdNumber::check(stored, kToday).fault()), fault);
}

// For every 18-character number of the table, cn.ric computes the same check character and reads
// the same birth date (or none where the date does not exist).
void TestResidentIdNumber::tableAgreesWithStdnum()
{
    QStringList typed;
    for (const Case &c : cases())
        typed.append(c.typed);
    QString problem;
    // Each typed input goes on its own line to the script in check mode; the parsing below reads a
    // check character or - and then a date or invalid per answer.
    const QStringList verdicts = oracle({QStringLiteral("check")}, typed.join(QLatin1Char('\n')), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Empty lines are not sent.
    QStringList sent;
    for (const Case &c : cases()) {
        if (!c.typed.isEmpty())
            sent.append(c.typed);
    }
    // The empty case is left out of sent, so there is one verdict per non-empty input and the
    // indexes of verdicts and sent line up.
    QCOMPARE(verdicts.size(), sent.size());
    int compared = 0;
    for (int i = 0; i < sent.size(); ++i) {
        const QStringList parts = verdicts.at(i).split(QLatin1Char('\t'));
        const ResidentIdNumber number = ResidentIdNumber::check(sent.at(i), kToday);
        // Where the script gives no check character, the row is not compared.
        if (parts.at(0) == QLatin1String("-"))
            continue;
        // Inputs with stray letters or full-width digits are skipped even when the script
        // answered.
        if (number.fault() == Fault::Characters || number.fault() == Fault::FullWidthDigits)
            continue;
        ++compared;
        const QString what = sent.at(i);
        QVERIFY2(number.expectedCheckCharacter() == parts.at(0).at(0), qPrintable(what));
        // The stored form is upper-cased, so a lower-case x counts as X. Because this holds both
        // ways, every compared row whose fault is not CheckCharacter must still end in the correct
        // character.
        QCOMPARE(number.fault() == Fault::CheckCharacter, number.number().back() != parts.at(0).at(0));
        // The date is compared only for valid numbers, since an earlier fault can come before the
        // date is read.
        if (parts.at(1) == QLatin1String("invalid"))
            QVERIFY2(number.fault() == Fault::NoSuchDate, qPrintable(what));
        else if (number.isValid())
            QCOMPARE(number.birthDate(), QDate::fromString(parts.at(1), Qt::ISODate));
    }
    // At least 15 rows must reach the comparison, so the skips cannot leave the test empty.
    QVERIFY(compared >= 15);
}

// Numbers of every kind of date, province and check character: the check character, whether the
// date exists, and which fault comes first agree with cn.ric's reading of the same number.
void TestResidentIdNumber::randomNumbersAgreeWithStdnum()
{
    QString problem;
    // In random mode the script makes the 3000 numbers itself and prints each as number, check
    // character and date, tab-separated.
    const QStringList lines = oracle({QStringLiteral("random"), QStringLiteral("3000")}, QString(), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(lines.size(), 3000);
    QHash<int, int> seen;
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        const QString &typed = parts.at(0);
        const QChar check = parts.at(1).at(0);
        const QDate born = QDate::fromString(parts.at(2), Qt::ISODate);
        const bool noDate = parts.at(2) == QLatin1String("invalid");
        const ResidentIdNumber number = ResidentIdNumber::check(typed, kToday);
        // The check character is computed from the first 17 characters alone, whatever the 18th
        // is.
        QVERIFY2(ResidentIdNumber::checkCharacter(QStringView(typed).left(17)) == check, qPrintable(line));

        // What the number gets wrong, in the order the program checks it, from cn.ric's findings.
        Fault expected = Fault::None;
        // The chain follows the class's order: province, date existence, before 1900, after today,
        // then check character. A number with province 99 and a wrong last character must
        // therefore report Province only.
        if (!ResidentIdNumber::isProvinceCode(QStringView(typed).left(2)))
            expected = Fault::Province;
        else if (noDate)
            expected = Fault::NoSuchDate;
        else if (born.year() < 1900)
            expected = Fault::DateBefore1900;
        else if (born > kToday)
            expected = Fault::DateInFuture;
        else if (typed.back().toUpper() != check)
            expected = Fault::CheckCharacter;
        // On failure the line is printed with the class's message, showing which fault it chose
        // instead.
        QVERIFY2(number.fault() == expected, qPrintable(line + QStringLiteral(" → ") + number.problem()));
        if (expected == Fault::None)
            QCOMPARE(number.birthDate(), born);
        // These counts are read below to make sure the sample reaches each branch of the chain at
        // least 20 times.
        seen[int(expected)]++;
    }
    // The sample holds every fault a well-formed number can have, and valid numbers.
    for (Fault fault : {Fault::None, Fault::Province, Fault::NoSuchDate, Fault::DateBefore1900, Fault::DateInFuture,
                        Fault::CheckCharacter})
        QVERIFY2(seen.value(int(fault)) >= 20, qPrintable(QString::number(int(fault))));
}

void TestResidentIdNumber::problemsSayWhichCheckFailed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("brief");
    // The full message names the character the first 17 digits call for, here 7, and the brief
    // form says the same in fewer words.
    QTest::newRow("check character") << QStringLiteral(
        "110105194912310098") << QStringLiteral("身份证号码的校验码不符：按前17位计算，最后一位应为“7”，请核对号码。")
                                     << QStringLiteral("校验码不符，末位应为“7”");
    QTest::newRow("date") << QStringLiteral("110105194902300020")
                          << QStringLiteral("身份证号码第7至14位的出生日期“19490230”不存在。")
                          << QStringLiteral("出生日期“19490230”不存在");
    // A 15-digit number's date sits in characters 7 to 12 and is quoted with six digits, so the
    // message gives those positions.
    QTest::newRow("old number's date") << QStringLiteral("110105490230002")
                                       << QStringLiteral("身份证号码第7至12位的出生日期“490230”不存在。")
                                       << QStringLiteral("出生日期“490230”不存在");
    QTest::newRow("future") << QStringLiteral("110105202507010012")
                            << QStringLiteral("身份证号码第7至14位的出生日期“20250701”晚于今天。")
                            << QStringLiteral("出生日期晚于今天");
    QTest::newRow("before 1900") << QStringLiteral("110105189912310015")
                                 << QStringLiteral("身份证号码第7至14位的出生日期“18991231”早于1900年。")
                                 << QStringLiteral("出生日期早于1900年");
    QTest::newRow("province") << QStringLiteral("990105194912310023")
                              << QStringLiteral("身份证号码的前两位“99”不是省级行政区划代码。")
                              << QStringLiteral("前两位“99”不是省份代码");
    // Length messages state the count found, 16 here.
    QTest::newRow("length") << QStringLiteral("1101051949123100")
                            << QStringLiteral("身份证号码应为18位（旧式号码为15位），现在是16位。")
                            << QStringLiteral("应为18位或15位，现在是16位");
    // Text with no digits reports Characters, not Length, even though it has only 4 characters.
    QTest::newRow("characters") << QStringLiteral("见复印件")
                                << QStringLiteral("身份证号码只能由数字组成，18位号码的最后一位可以是X。")
                                << QStringLiteral("只能是数字，末位可以是X");
    // Full-width digits get their own message, even in an input too short to be a number.
    QTest::newRow("full width") << QStringLiteral("１１０１０５")
                                << QStringLiteral("身份证号码中有全角字符，请用半角数字输入。")
                                << QStringLiteral("请用半角数字");
    // Valid and empty input give no message in either form.
    QTest::newRow("valid") << QStringLiteral("11010519491231002X") << QString() << QString();
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestResidentIdNumber::problemsSayWhichCheckFailed()
{
    QFETCH(QString, typed);
    QFETCH(QString, problem);
    QFETCH(QString, brief);
    const ResidentIdNumber number = ResidentIdNumber::check(typed, kToday);
    QCOMPARE(number.problem(), problem);
    QCOMPARE(number.briefProblem(), brief);
}

QTEST_GUILESS_MAIN(TestResidentIdNumber)
#include "TestResidentIdNumber.moc"
