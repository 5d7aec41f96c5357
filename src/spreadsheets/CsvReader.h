#pragma once

#include "XlsSheet.h"

#include <QString>

// Reads a CSV file (or a tab-separated text file) into one sheet named after the file, every
// field as the text it holds: no number or date is converted, so a leading zero or an 18-digit
// ID number stays as written.
//
// The encoding is UTF-8 (with or without a byte order mark) when the bytes are valid UTF-8, GBK
// otherwise. Fields are separated by tabs when the first line has more tabs than commas outside
// quotes, by commas otherwise. Quoting follows RFC 4180 as Python's csv module reads it: a quoted
// field holds separators, doubled quotes and line breaks; a record ends at CR, LF or CRLF; an
// empty line is a row without text; a quote left open runs to the end of the file.
class CsvReader
{
public:
    static XlsSheet readFile(const QString &path);
    static XlsSheet readText(const QString &sheetName, QStringView text);

    // The separator the first line of text shows: ',' or '\t'.
    static QChar separatorOf(QStringView text);
};
