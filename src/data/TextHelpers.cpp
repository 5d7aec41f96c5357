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
        throw AppError(QStringLiteral("This Qt cannot encode text as GBK (code page 936); it needs ICU."));
    return encoder.encode(text);
}

int gbkLength(const QString &text)
{
    return int(toGbk(text).size());
}

} // namespace Text
