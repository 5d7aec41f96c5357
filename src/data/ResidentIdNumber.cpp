/*
 * Checks a typed resident identity number of 18 or 15 characters. normalized strips whitespace
 * first. check then tests faults in a fixed order and keeps the first one it finds, together with
 * the date digits and the expected check character that the messages quote. briefProblem and
 * problem turn that fault into short and full messages. hasNumberShape tells whether the text got
 * as far as being read as a number.
 */
#include "ResidentIdNumber.h"

#include <array>

namespace {

constexpr int kLength = 18;
constexpr int kOldLength = 15;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isFullWidthDigitOrX(QChar c)
{
    return (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19) || c.unicode() == 0xFF38 || c.unicode() == 0xFF58;
}

bool isX(QChar c)
{
    return c == QLatin1Char('X') || c == QLatin1Char('x');
}

// The caller must pass ASCII digits, since nothing here checks them. "19" gives 19.
int digitsValue(QStringView digits)
{
    int value = 0;
    for (QChar c : digits)
        value = value * 10 + (c.unicode() - '0');
    return value;
}

} // namespace

// A trailing x is upper-cased only in an 18-character number. In a 15-character one it stays, and
// check rejects it.
QString ResidentIdNumber::normalized(const QString &typed)
{
    // A copy keeps an empty cell's null text null, so that it is stored as NULL as before.
    QString number = typed;
    number.removeIf([](QChar c) { return c.isSpace(); });
    if (number.size() == kLength && number.back() == QLatin1Char('x'))
        number.back() = QLatin1Char('X');
    return number;
}

QChar ResidentIdNumber::checkCharacter(QStringView seventeenDigits)
{
    // The weight of each digit is 2^(17 - position) mod 11; the check character brings the
    // weighted sum to 1 mod 11.
    static constexpr std::array<int, 17> weights{7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static constexpr char characters[] = "10X98765432";
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (seventeenDigits.at(i).unicode() - '0') * weights[size_t(i)];
    // sum % 11 picks the character: 0 gives '1', 2 gives 'X', 10 gives '2'.
    return QLatin1Char(characters[sum % 11]);
}

bool ResidentIdNumber::isProvinceCode(QStringView twoDigits)
{
    static constexpr std::array<int, 35> codes{11, 12, 13, 14, 15, 21, 22, 23, 31, 32, 33, 34, 35, 36, 37, 41, 42, 43,
                                               44, 45, 46, 50, 51, 52, 53, 54, 61, 62, 63, 64, 65, 71, 81, 82, 83};
    // Checked here because digitsValue trusts its input.
    if (twoDigits.size() != 2 || !isDigit(twoDigits.at(0)) || !isDigit(twoDigits.at(1)))
        return false;
    const int code = digitsValue(twoDigits);
    for (int known : codes) {
        if (known == code)
            return true;
    }
    return false;
}

ResidentIdNumber ResidentIdNumber::check(const QString &typed, const QDate &today)
{
    ResidentIdNumber result;
    result.m_number = normalized(typed);
    const QString &number = result.m_number;
    // Clears the birth date so that a failed check gives none. The date digits and expected check
    // are kept for the messages.
    auto failing = [&](Fault fault) {
        result.m_fault = fault;
        result.m_birthDate = QDate();
        return result;
    };
    if (number.isEmpty())
        return failing(Fault::Empty);

    bool fullWidth = false;
    // Any other character ends the loop at once, so FullWidthDigits is reported only when every
    // character is a digit, an X or a full-width one.
    for (QChar c : number) {
        if (isFullWidthDigitOrX(c))
            fullWidth = true;
        else if (!isDigit(c) && !isX(c))
            return failing(Fault::Characters);
    }
    if (fullWidth)
        return failing(Fault::FullWidthDigits);
    if (number.size() != kLength && number.size() != kOldLength)
        return failing(Fault::Length);
    // X may stand only in the last place of 18, so a 15-character number with an X fails here.
    for (int i = 0; i < number.size(); ++i) {
        if (isX(number.at(i)) && i != kLength - 1)
            return failing(Fault::Characters);
    }

    const bool old = number.size() == kOldLength;
    if (!old)
        result.m_expectedCheck = checkCharacter(QStringView(number).left(17));
    if (!isProvinceCode(QStringView(number).left(2)))
        return failing(Fault::Province);

    // The date follows the six region digits: YYMMDD in an old number, YYYYMMDD in a new one. Old
    // two-digit years are read in the 1900s.
    const int dateLength = old ? 6 : 8;
    result.m_dateDigits = number.mid(6, dateLength);
    const QStringView date(result.m_dateDigits);
    const int year = old ? 1900 + digitsValue(date.left(2)) : digitsValue(date.left(4));
    // The month starts at dateLength - 4: at offset 2 of the date for an old number, at offset 4
    // for a new one.
    result.m_birthDate = QDate(year, digitsValue(date.mid(dateLength - 4, 2)), digitsValue(date.right(2)));
    if (!result.m_birthDate.isValid())
        return failing(Fault::NoSuchDate);
    // Only an 18-character number can reach this, since an old number's year is at least 1900.
    if (year < 1900)
        return failing(Fault::DateBefore1900);
    if (result.m_birthDate > today)
        return failing(Fault::DateInFuture);
    // Checked last, so a wrong date or region is reported before a wrong check character.
    if (!old && number.back() != result.m_expectedCheck)
        return failing(Fault::CheckCharacter);

    // The sequence's last digit is at index 14 in an old number and index 16 in a new one. An odd
    // digit means male.
    const QChar sequenceEnd = number.at(old ? kOldLength - 1 : kLength - 2);
    result.m_male = (sequenceEnd.unicode() - '0') % 2 == 1;
    result.m_fault = Fault::None;
    return result;
}

// Empty gives no text, as None does, so an empty cell is not flagged.
QString ResidentIdNumber::briefProblem() const
{
    switch (m_fault) {
    case Fault::None:
    case Fault::Empty:
        return {};
    case Fault::Characters:
        return QStringLiteral("只能是数字，末位可以是X");
    case Fault::FullWidthDigits:
        return QStringLiteral("请用半角数字");
    case Fault::Length:
        return QStringLiteral("应为18位或15位，现在是%1位").arg(m_number.size());
    case Fault::Province:
        return QStringLiteral("前两位“%1”不是省份代码").arg(m_number.left(2));
    case Fault::NoSuchDate:
        return QStringLiteral("出生日期“%1”不存在").arg(m_dateDigits);
    case Fault::DateInFuture:
        return QStringLiteral("出生日期晚于今天");
    case Fault::DateBefore1900:
        return QStringLiteral("出生日期早于1900年");
    case Fault::CheckCharacter:
        return QStringLiteral("校验码不符，末位应为“%1”").arg(m_expectedCheck);
    }
    return {};
}

// False for faults found before the digits are read, true once the text is 15 or 18 acceptable
// characters.
bool ResidentIdNumber::hasNumberShape() const
{
    switch (m_fault) {
    case Fault::Empty:
    case Fault::Characters:
    case Fault::FullWidthDigits:
    case Fault::Length:
        return false;
    case Fault::None:
    case Fault::Province:
    case Fault::NoSuchDate:
    case Fault::DateInFuture:
    case Fault::DateBefore1900:
    case Fault::CheckCharacter:
        break;
    }
    return true;
}

QString ResidentIdNumber::sex() const
{
    // Empty whenever isValid() is false, so a failed check yields no sex.
    if (!isValid())
        return {};
    return m_male ? QStringLiteral("男") : QStringLiteral("女");
}

QString ResidentIdNumber::problem() const
{
    // Names the positions that hold the date, according to the number's length.
    const QString dateDigits
        = m_number.size() == kOldLength ? QStringLiteral("第7至12位") : QStringLiteral("第7至14位");
    switch (m_fault) {
    case Fault::None:
    case Fault::Empty:
        return {};
    case Fault::Characters:
        return QStringLiteral("身份证号码只能由数字组成，18位号码的最后一位可以是X。");
    case Fault::FullWidthDigits:
        return QStringLiteral("身份证号码中有全角字符，请用半角数字输入。");
    case Fault::Length:
        return QStringLiteral("身份证号码应为18位（旧式号码为15位），现在是%1位。").arg(m_number.size());
    case Fault::Province:
        return QStringLiteral("身份证号码的前两位“%1”不是省级行政区划代码。").arg(m_number.left(2));
    case Fault::NoSuchDate:
        return QStringLiteral("身份证号码%1的出生日期“%2”不存在。").arg(dateDigits, m_dateDigits);
    case Fault::DateInFuture:
        return QStringLiteral("身份证号码%1的出生日期“%2”晚于今天。").arg(dateDigits, m_dateDigits);
    case Fault::DateBefore1900:
        return QStringLiteral("身份证号码%1的出生日期“%2”早于1900年。").arg(dateDigits, m_dateDigits);
    case Fault::CheckCharacter:
        return QStringLiteral("身份证号码的校验码不符：按前17位计算，最后一位应为“%1”，请核对号码。")
            .arg(m_expectedCheck);
    }
    return {};
}
