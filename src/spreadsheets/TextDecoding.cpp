/*
 * Decodes bytes as UTF-8 after dropping a leading byte order mark, and falls back to GBK on any
 * UTF-8 error.
 */
#include "TextDecoding.h"

#include "data/AppError.h"

#include <QStringDecoder>

namespace TextDecoding {

Decoded decodeUtf8OrGbk(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // Stateless keeps no partial sequence for a later call, so a cut-off final character counts as
    // an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return {std::move(text), Encoding::Utf8};

    QStringDecoder gbk("GBK");
    if (!gbk.isValid())
        throw AppError(QStringLiteral("文件不是 UTF-8 编码，而本机无法按 GBK 编码读取它"));
    return {gbk.decode(bytes), Encoding::Gbk};
}

} // namespace TextDecoding
