#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// The code page of a workbook before Excel 97 (Excel 2.x to 95), whose strings are bytes in that
// code page (a Chinese workbook: 936, GBK; one written on a Mac: 10008 and the like). Excel
// 97-2003 strings are UTF-16 and do not use it.
class BiffCodePage
{
public:
    // Windows-1252 until the workbook names its code page.
    BiffCodePage();
    // Fails, naming the code page, when this computer has no converter for it.
    explicit BiffCodePage(quint16 number);

    quint16 number() const { return m_number; }
    QString decode(QByteArrayView bytes) const;

private:
    quint16 m_number;
    QByteArray m_encodingName;
};
