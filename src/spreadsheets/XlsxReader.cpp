#include "XlsxReader.h"

#include "Unreadable.h"
#include "XlsxPackageParts.h"
#include "XlsxStrings.h"
#include "XlsxStyles.h"
#include "XlsxWorksheetReader.h"
#include "XmlPart.h"
#include "ZipPackage.h"

namespace {

QList<XlsSheet> readPackage(const QString &path)
{
    ZipPackage package(path);
    const XlsxPackageParts parts = XlsxPackageParts::read(package);

    QStringList sharedStrings;
    if (!parts.sharedStrings.isEmpty() && package.hasPart(parts.sharedStrings)) {
        XmlPart part(package, parts.sharedStrings);
        sharedStrings = XlsxStrings::readSharedStrings(part);
    }
    XlsxStyles styles;
    if (!parts.styles.isEmpty() && package.hasPart(parts.styles)) {
        XmlPart part(package, parts.styles);
        styles = XlsxStyles::read(part);
    }

    const XlsxWorksheetReader worksheetReader(sharedStrings, styles, parts.dateSystem);
    QList<XlsSheet> sheets;
    for (const XlsxPackageParts::Sheet &sheet : parts.worksheets) {
        XmlPart part(package, sheet.part);
        sheets.append(worksheetReader.read(sheet.name, part));
    }
    return sheets;
}

} // namespace

QList<XlsSheet> XlsxReader::readFile(const QString &path)
{
    return Unreadable::naming(path, Unreadable::Format::Xlsx, [&] { return readPackage(path); });
}
