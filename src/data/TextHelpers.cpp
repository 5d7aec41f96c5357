#include "TextHelpers.h"

#include <QStringEncoder>

namespace Text {

QString trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QByteArray toGbk(const QString &text)
{
    QStringEncoder encoder("GBK", QStringConverter::Flag::Default);
    if (!encoder.isValid())
        return text.toLocal8Bit();
    QByteArray bytes = encoder.encode(text);
    return bytes;
}

int gbkLength(const QString &text)
{
    return int(toGbk(text).size());
}

} // namespace Text
