#pragma once

#include <QString>
#include <QStringList>

class XmlPart;

// The texts of an .xlsx workbook: the shared string table and the strings written into cells.
namespace XlsxStrings {

// The text of a string item (<si> in the table, <is> in a cell) whose start was just read: the
// plain text and the rich-text runs joined, the phonetic guide (<rPh>) left out, blanks kept.
QString readItem(XmlPart &part);

// Undoes the escape Office uses for characters XML cannot carry: "_x000D_" is a carriage
// return, "_x005F_" an underscore that keeps the text after it as it stands.
QString unescaped(QString text);

// Every string of the shared string table part, in order.
QStringList readSharedStrings(XmlPart &part);

} // namespace XlsxStrings
