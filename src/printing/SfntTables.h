#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Reading and writing the few TrueType/OpenType tables that deriving a font copy needs:
// the character map, the naming table and the file that holds the tables.
namespace Sfnt {

// Unicode code point -> glyph index.
using CharacterMap = QMap<char32_t, quint32>;

// The Unicode mapping of a 'cmap' table: a format 12 subtable if there is one, else a
// format 4 one. Empty when the table holds neither or is damaged.
CharacterMap readUnicodeCmap(const QByteArray &cmapTable);

// A 'cmap' table holding the map in one format 12 subtable, listed for Unicode (0, 4) and
// Windows UCS-4 (3, 10), the two a font engine looks for first.
QByteArray writeUnicodeCmap(const CharacterMap &map);

struct Names
{
    QString family;
    QString subfamily;
    QString fullName;
    QString postscriptName;
};

// The English (or only) text of one name record, e.g. 6 for the PostScript name.
QString readName(const QByteArray &nameTable, quint16 nameId);

// A naming table with the four names a font database needs, for Windows in US English.
QByteArray writeNameTable(const Names &names);

// A whole font file from its tables keyed by four-letter tag, with the table directory,
// checksums and the head table's checksum adjustment filled in.
QByteArray assembleFont(const QMap<QByteArray, QByteArray> &tables);

} // namespace Sfnt
