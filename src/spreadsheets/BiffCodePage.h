#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// The code page of an Excel 5.0/95 workbook, whose strings are bytes in that code page
// (a Chinese workbook: 936, GBK). Excel 97-2003 strings are UTF-16 and do not use it.
class BiffCodePage
{
public:
    // Windows-1252 until the workbook names its code page.
    BiffCodePage();
    // Fails with a clear message for a code page this program cannot decode.
    explicit BiffCodePage(quint16 number);

    quint16 number() const { return m_number; }
    QString decode(QByteArrayView bytes) const;

private:
    quint16 m_number;
    QByteArray m_encodingName;
};
