#include "CellText.h"

#include <QDate>

#include <charconv>
#include <cmath>

namespace CellText {

namespace {

// Python's repr: the shortest digits that read back to the same double, in fixed notation while
// the decimal exponent lies in [-4, 16), in exponent notation (at least two exponent digits) otherwise.
QString shortestRoundTrip(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, result.ptr - buffer);

    const bool negative = scientific.front() == '-';
    const std::size_t ePos = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0))) {
        if (c != '.')
            digits += c;
    }
    const int exponent = std::stoi(std::string(scientific.substr(ePos + 1)));
    const int pointPos = exponent + 1; // digits come before the point

    std::string text = negative ? "-" : "";
    if (pointPos > -4 && pointPos <= 16) {
        if (pointPos <= 0) {
            text += "0." + std::string(-pointPos, '0') + digits;
        } else if (std::size_t(pointPos) >= digits.size()) {
            text += digits + std::string(pointPos - digits.size(), '0') + ".0";
        } else {
            text += digits.substr(0, pointPos) + "." + digits.substr(pointPos);
        }
    } else {
        text += digits.substr(0, 1);
        if (digits.size() > 1)
            text += "." + digits.substr(1);
        const int shown = pointPos - 1;
        text += shown < 0 ? "e-" : "e+";
        const std::string magnitude = std::to_string(std::abs(shown));
        text += (magnitude.size() < 2 ? "0" : "") + magnitude;
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

constexpr qint64 JulianDayBefore[] = {2415080 - 61, 2416482 - 1}; // day 0 of each system
constexpr qint64 FirstDayTooLate[] = {2958466, 2958466 - 1462}; // 10000-01-01

} // namespace

QString number(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    if (std::fabs(value) < 1e16 && value == std::trunc(value))
        return QString::number(qint64(value));
    return shortestRoundTrip(value);
}

QString date(double serial, DateSystem system)
{
    const int s = system == DateSystem::From1900 ? 0 : 1;
    // The upper check also keeps the serial within qint64 below.
    if (!(serial > 0) || serial >= double(FirstDayTooLate[s]) + 1)
        return number(serial);
    const double wholeDays = std::trunc(serial);
    qint64 days = qint64(wholeDays);
    // Round to the nearest second, ties to even, as the time of day would be shown.
    if (std::nearbyint((serial - wholeDays) * 86400.0) == 86400.0)
        ++days;
    if (days >= FirstDayTooLate[s] || days == 0 || (system == DateSystem::From1900 && days < 61))
        return number(serial);
    // Written digit by digit: a sheet of dates asks for this hundreds of thousands of times, and
    // QDate::toString goes through the locale for every one. The years here have four digits.
    int year = 0, month = 0, day = 0;
    QDate::fromJulianDay(JulianDayBefore[s] + days).getDate(&year, &month, &day);
    const char16_t text[] = {char16_t(u'0' + year / 1000),
                             char16_t(u'0' + year / 100 % 10),
                             char16_t(u'0' + year / 10 % 10),
                             char16_t(u'0' + year % 10),
                             u'-',
                             char16_t(u'0' + month / 10),
                             char16_t(u'0' + month % 10),
                             u'-',
                             char16_t(u'0' + day / 10),
                             char16_t(u'0' + day % 10)};
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

QString boolean(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString error(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("#ERR%1").arg(code);
    }
}

} // namespace CellText
