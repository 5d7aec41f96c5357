#pragma once

#include <QByteArray>
#include <QString>

namespace Text {

// Removes leading and trailing characters with codes 0 to 32 (blanks, control characters
// and line breaks), as every page does with typed values.
QString trimmed(const QString &text);

// The text in code page 936. Characters GBK cannot hold become '?', as the ANSI API did.
QByteArray toGbk(const QString &text);

// Length in GBK bytes: an ASCII character counts 1, a Chinese character 2.
int gbkLength(const QString &text);

} // namespace Text
