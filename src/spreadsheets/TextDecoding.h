#pragma once

#include <QByteArray>
#include <QString>

// Turns the bytes of a text file into text when the file does not say its encoding: UTF-8
// (with or without a byte order mark) when the bytes are valid UTF-8, otherwise GBK, which is
// what Excel and other programs on a Chinese system write.
namespace TextDecoding {

enum class Encoding
{
    Utf8,
    Gbk
};

struct Decoded
{
    QString text;
    Encoding encoding = Encoding::Utf8;
};

Decoded decodeUtf8OrGbk(QByteArrayView bytes);

} // namespace TextDecoding
