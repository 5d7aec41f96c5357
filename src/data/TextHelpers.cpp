#include "TextHelpers.h"

#include "AppError.h"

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
    // Lengths and stored passwords depend on these bytes; another encoding would give wrong ones.
    if (!encoder.isValid())
        throw AppError(QStringLiteral("本机的 Qt 不能把文字编码为 GBK（代码页 936），需要带 ICU 的 Qt。"));
    return encoder.encode(text);
}

int gbkLength(const QString &text)
{
    return int(toGbk(text).size());
}

} // namespace Text
