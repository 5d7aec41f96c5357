#include "BiffCodePage.h"

#include "data/AppError.h"

namespace {

QByteArray encodingNameOf(quint16 number)
{
    switch (number) {
    case 367:
        return "US-ASCII";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1200:
        return "UTF-16LE";
    case 10000:
    case 32768:
        return "macintosh";
    case 32769:
        return "windows-1252";
    default:
        break;
    }
    if (number == 874 || (number >= 1250 && number <= 1258))
        return "windows-" + QByteArray::number(number);
    if (number >= 300 && number <= 1999)
        return "IBM" + QByteArray::number(number);
    return QByteArray();
}

} // namespace

BiffCodePage::BiffCodePage() : m_number(1252), m_encodingName("windows-1252") { }

BiffCodePage::BiffCodePage(quint16 number) : m_number(number), m_encodingName(encodingNameOf(number))
{
    if (m_encodingName.isEmpty() || !QStringDecoder(m_encodingName.constData()).isValid())
        throw AppError(QStringLiteral("工作簿使用的代码页 %1 无法识别").arg(number));
}

QString BiffCodePage::decode(QByteArrayView bytes) const
{
    // A decoder keeps state between calls, so every string gets a fresh one.
    QStringDecoder decoder(m_encodingName.constData());
    return decoder.decode(bytes);
}
