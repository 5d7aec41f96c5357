#include "BiffCodePage.h"

#include "Unreadable.h"
#include "data/AppError.h"

#include <QList>

namespace {

// The names Qt's converters may know a code page by, the exact one first. Qt on Debian converts
// through ICU, which knows the Windows code pages, and the Mac ones it has, as "windows-<number>".
QList<QByteArray> encodingNamesOf(quint16 number)
{
    switch (number) {
    case 367:
        return {"US-ASCII"};
    case 932:
        return {"Shift_JIS"};
    case 936:
        return {"GBK"};
    case 949:
        return {"windows-949"};
    case 950:
        return {"Big5"};
    case 1200:
        return {"UTF-16LE"};
    case 10000:
    case 32768:
        return {"macintosh"};
    case 10006:
        return {"x-mac-greek", "windows-10006"};
    case 10007:
        return {"x-mac-cyrillic", "windows-10007"};
    case 10029:
        return {"x-mac-centraleurroman", "windows-10029"};
    case 10081:
        return {"x-mac-turkish", "windows-10081"};
    // Apple's Japanese, Chinese and Korean code pages are these double-byte encodings with a few
    // one-byte symbols of Apple's own (such as © and ™) added; ICU has no converter of their own
    // for them, and the text in them reads the same through the encoding they extend.
    case 10001:
        return {"x-mac-japanese", "Shift_JIS"};
    case 10002:
        return {"x-mac-chinesetrad", "Big5"};
    case 10003:
        return {"x-mac-korean", "windows-949"};
    case 10008:
        return {"x-mac-chinesesimp", "GBK"};
    case 32769:
        return {"windows-1252"};
    default:
        break;
    }
    QList<QByteArray> names;
    // The DOS code pages go by their IBM names; "windows-" with the same number may be another table.
    if (number >= 300 && number <= 1999 && number != 874 && (number < 1250 || number > 1258))
        names.append("IBM" + QByteArray::number(number));
    names.append("windows-" + QByteArray::number(number));
    return names;
}

// What a Mac code page is for, so that the refusal of one says which; the others go by their number.
QString macLanguageOf(quint16 number)
{
    switch (number) {
    case 10000:
        return QStringLiteral("西欧文字");
    case 10001:
        return QStringLiteral("日文");
    case 10002:
        return QStringLiteral("繁体中文");
    case 10003:
        return QStringLiteral("韩文");
    case 10004:
        return QStringLiteral("阿拉伯文");
    case 10005:
        return QStringLiteral("希伯来文");
    case 10006:
        return QStringLiteral("希腊文");
    case 10007:
        return QStringLiteral("西里尔文");
    case 10008:
        return QStringLiteral("简体中文");
    case 10010:
        return QStringLiteral("罗马尼亚文");
    case 10017:
        return QStringLiteral("乌克兰文");
    case 10021:
        return QStringLiteral("泰文");
    case 10029:
        return QStringLiteral("中欧文字");
    case 10079:
        return QStringLiteral("冰岛文");
    case 10081:
        return QStringLiteral("土耳其文");
    case 10082:
        return QStringLiteral("克罗地亚文");
    default:
        return QString();
    }
}

QString nameOf(quint16 number)
{
    const QString language = macLanguageOf(number);
    return language.isEmpty() ? QString::number(number) : QStringLiteral("%1（Mac %2）").arg(number).arg(language);
}

} // namespace

BiffCodePage::BiffCodePage() : m_number(1252), m_encodingName("windows-1252") { }

BiffCodePage::BiffCodePage(quint16 number) : m_number(number)
{
    for (const QByteArray &name : encodingNamesOf(number)) {
        if (QStringDecoder(name.constData()).isValid()) {
            m_encodingName = name;
            return;
        }
    }
    throw AppError(QStringLiteral("工作簿的文字使用代码页 %1，本机没有这种代码页的转换表。%2")
                       .arg(nameOf(number), Unreadable::saveAsXlsxAdvice()));
}

QString BiffCodePage::decode(QByteArrayView bytes) const
{
    // A decoder keeps state between calls, so every string gets a fresh one.
    QStringDecoder decoder(m_encodingName.constData());
    return decoder.decode(bytes);
}
