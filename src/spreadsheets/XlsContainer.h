#pragma once

#include <QByteArray>
#include <QString>

// An Excel 97-2003 workbook is an OLE compound document; its cells live in the stream
// "Workbook" ("Book" for Excel 5.0/95). These calls open the container through libgsf and
// return that stream's bytes, or fail with the reason the file is not such a workbook. An Excel
// 2.x-4.0 worksheet is a bare record stream without a container; its bytes are the stream.
namespace XlsContainer {

// True when the first bytes of a file open an Excel 2.x-4.0 worksheet.
bool startsOldWorksheet(QByteArrayView head);

QByteArray workbookStreamOfFile(const QString &path);
QByteArray workbookStreamOfBytes(const QByteArray &bytes);

// True for a compound document that holds an encrypted package: what Excel 2007 and later save
// when the workbook has a password to open. False for anything else, readable or not.
bool holdsEncryptedPackage(const QString &path);

// Why such a workbook cannot be read, in the words the user is shown.
QString encryptedPackageReason();

} // namespace XlsContainer
