#pragma once

#include <QByteArray>
#include <QString>

// An Excel 97-2003 workbook is an OLE compound document; its cells live in the stream
// "Workbook" ("Book" for Excel 5.0/95). These calls open the container through libgsf and
// return that stream's bytes, or fail with the reason the file is not such a workbook.
namespace XlsContainer {

QByteArray workbookStreamOfFile(const QString &path);
QByteArray workbookStreamOfBytes(const QByteArray &bytes);

} // namespace XlsContainer
