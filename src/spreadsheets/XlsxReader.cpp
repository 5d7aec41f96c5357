/*
 * Reads an .xlsx package into sheets. The part locations are found first. The shared strings and
 * styles are read once each, and a missing part leaves them empty. One worksheet reader built from
 * both then reads the sheets in workbook order. With Sheets::First the loop stops after the first
 * sheet read, and a missing first sheet fails instead of being skipped.
 */
#include "XlsxReader.h"

#include "Unreadable.h"
#include "XlsxPackageParts.h"
#include "XlsxStrings.h"
#include "XlsxStyles.h"
#include "XlsxWorksheetReader.h"
#include "XmlPart.h"
#include "ZipPackage.h"
#include "data/AppError.h"

namespace {

// Chooses whether readPackage reads every worksheet or stops after the first.
enum class Sheets
{
    All,
    First
};

QList<XlsSheet> readPackage(const QString &path, Sheets which)
{
    ZipPackage package(path);
    const XlsxPackageParts parts = XlsxPackageParts::read(package);

    QStringList sharedStrings;
    // A part that is listed but absent is read as an empty table.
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
        // Report generators leave such sheets behind; other readers open the workbook without them.
        if (sheet.part.isEmpty() || !package.hasPart(sheet.part)) {
            // When reading all sheets, a missing one is skipped, so fewer sheets may come back
            // than the workbook lists.
            if (which == Sheets::All)
                continue;
            if (sheet.part.isEmpty())
                throw AppError(QStringLiteral("要读取的第一个工作表“%1”在工作簿中没有对应的部件").arg(sheet.name));
            throw AppError(
                QStringLiteral("要读取的第一个工作表“%1”的部件“%2”不在压缩包中").arg(sheet.name, sheet.part));
        }
        XmlPart part(package, sheet.part);
        sheets.append(worksheetReader.read(sheet.name, part));
        // Later sheets are never opened when only the first is wanted.
        if (which == Sheets::First)
            break;
    }
    return sheets;
}

} // namespace

QList<XlsSheet> XlsxReader::readFile(const QString &path)
{
    // Unreadable::naming wraps a failure in a message naming the path and the .xlsx format.
    return Unreadable::naming(path, Unreadable::Format::Xlsx, [&] { return readPackage(path, Sheets::All); });
}

QList<XlsSheet> XlsxReader::readFirstSheet(const QString &path)
{
    return Unreadable::naming(path, Unreadable::Format::Xlsx, [&] { return readPackage(path, Sheets::First); });
}
