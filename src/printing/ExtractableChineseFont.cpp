#include "ExtractableChineseFont.h"

#include "printing/ChineseFontFamily.h"

#include <QFont>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QRawFont>
#include <QSet>

namespace {

Q_LOGGING_CATEGORY(lcSheetFont, "employee.sheet.font")

// Tables copied unchanged; cmap and name are written anew. Tables left out (signatures,
// bitmap strikes) are not needed to draw or to embed the outlines.
const char *const copiedTables[] = {"BASE", "CFF ", "CFF2", "GDEF", "GPOS", "GSUB", "OS/2", "VORG", "cvt ", "fpgm",
                                    "glyf", "head", "hhea", "hmtx", "loca", "maxp", "post", "prep", "vhea", "vmtx"};

bool isIdeograph(char32_t code)
{
    return QChar::script(code) == QChar::Script_Han && QChar::category(code) == QChar::Letter_Other;
}

// The font file of one weight of the source face under the copy's family, or empty.
QByteArray copyOfFace(const QString &sourceFamily, QFont::Weight weight, const QString &copyFamily)
{
    QFont source(sourceFamily);
    source.setWeight(weight);
    const QRawFont raw = QRawFont::fromFont(source);
    if (!raw.isValid() || raw.familyName().compare(sourceFamily, Qt::CaseInsensitive) != 0
        || (weight >= QFont::Bold) != (raw.weight() >= QFont::Bold))
        return {};

    const Sfnt::CharacterMap map = Sfnt::readUnicodeCmap(raw.fontTable("cmap"));
    if (map.isEmpty())
        return {};
    QMap<QByteArray, QByteArray> tables;
    for (const char *tag : copiedTables) {
        const QByteArray table = raw.fontTable(tag);
        if (!table.isEmpty())
            tables.insert(tag, table);
    }
    tables.insert("cmap", Sfnt::writeUnicodeCmap(ExtractableChineseFont::withoutIdeographLookAlikes(map)));
    const QString styleName = raw.styleName();
    // The PostScript name stays the source's: it is the name a PDF reader shows for the face.
    tables.insert("name",
                  Sfnt::writeNameTable({copyFamily, styleName, copyFamily + u' ' + styleName,
                                        Sfnt::readName(raw.fontTable("name"), 6)}));
    return Sfnt::assembleFont(tables);
}

} // namespace

QString ExtractableChineseFont::family()
{
    static const QString registered = registerCopy();
    return registered;
}

QString ExtractableChineseFont::registerCopy()
{
    const QString sourceFamily = QString::fromLatin1(ChineseFont::simplifiedChineseFamily());
    const QString copyFamily = sourceFamily + QStringLiteral(" Sheet");
    for (QFont::Weight weight : {QFont::Normal, QFont::Bold}) {
        const QByteArray font = copyOfFace(sourceFamily, weight, copyFamily);
        const int id = font.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(font);
        if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(copyFamily)) {
            if (weight == QFont::Normal) {
                qCWarning(lcSheetFont) << "cannot copy" << sourceFamily
                                       << "- Chinese in saved PDFs may read back as radicals";
                return sourceFamily;
            }
            // Without a bold copy the regular one is emboldened; the text still reads right.
            qCWarning(lcSheetFont) << "no bold copy of" << sourceFamily;
        }
    }
    return copyFamily;
}

Sfnt::CharacterMap ExtractableChineseFont::withoutIdeographLookAlikes(const Sfnt::CharacterMap &map)
{
    QSet<quint32> ideographGlyphs;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (isIdeograph(it.key()))
            ideographGlyphs.insert(it.value());
    }
    Sfnt::CharacterMap kept;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (isIdeograph(it.key()) || !ideographGlyphs.contains(it.value()))
            kept.insert(it.key(), it.value());
    }
    return kept;
}
