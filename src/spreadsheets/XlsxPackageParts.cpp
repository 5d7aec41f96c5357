/*
 * Finds where an .xlsx package keeps its workbook, shared strings, styles and worksheets. The
 * package's own relationships give the workbook part, falling back to a fixed path. Missing or
 * .bin parts are refused with a reason that names the kind of archive. The workbook's
 * relationships then give the strings and styles parts. A walk of the workbook XML reads the date
 * system and the sheets in order. Every relationship target is resolved to a path from the package
 * root.
 */
#include "XlsxPackageParts.h"

#include "XmlPart.h"
#include "ZipPackage.h"
#include "data/AppError.h"

#include <QHash>
#include <QUrl>

namespace {

struct Relationship
{
    // The text after the last '/' of the Type attribute.
    QString type; // the last step of the type URI, such as "worksheet"
    QString target;
};

// The part a relationship target names: relative to the folder of the part that holds the
// relationship, or from the package root when it starts with "/".
QString resolvedTarget(const QString &sourcePart, const QString &target)
{
    // Percent escapes are decoded before splitting, so "a%20b" names the part "a b".
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    QStringList steps;
    if (!decoded.startsWith(QLatin1Char('/')))
        steps = sourcePart.split(QLatin1Char('/')).mid(0, sourcePart.count(QLatin1Char('/')));
    for (const QString &step : decoded.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (step == u"..") {
            if (!steps.isEmpty())
                steps.removeLast();
        } else if (step != u".") {
            steps.append(step);
        }
    }
    return steps.join(QLatin1Char('/'));
}

QString relationshipsPartOf(const QString &sourcePart)
{
    const qsizetype slash = sourcePart.lastIndexOf(QLatin1Char('/'));
    // Example: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and "" gives "_rels/.rels".
    return sourcePart.left(slash + 1) + QStringLiteral("_rels/") + sourcePart.mid(slash + 1) + QStringLiteral(".rels");
}

// The relationships of a part (the package itself for ""), by id.
QHash<QString, Relationship> readRelationships(ZipPackage &package, const QString &sourcePart)
{
    QHash<QString, Relationship> relationships;
    const QString partName = relationshipsPartOf(sourcePart);
    // A part without a relationships part simply has none; this is not an error.
    if (!package.hasPart(partName))
        return relationships;
    XmlPart part(package, partName);
    while (part.nextStartElement()) {
        // External targets name no part of the package and are left out.
        if (!part.isElement(u"Relationship") || part.attribute(u"TargetMode") == u"External")
            continue;
        const QStringView type = part.attribute(u"Type");
        // A repeated Id replaces the earlier entry.
        relationships.insert(part.attribute(u"Id").toString(),
                             {type.mid(type.lastIndexOf(u'/') + 1).toString(),
                              resolvedTarget(sourcePart, part.attribute(u"Target").toString())});
    }
    return relationships;
}

// The target of some relationship of the type, or "" when there is none.
QString targetOfType(const QHash<QString, Relationship> &relationships, QStringView type)
{
    for (const Relationship &relationship : relationships) {
        if (relationship.type == type)
            return relationship.target;
    }
    return QString();
}

// Refuses the ZIP archives that are workbooks of another kind, or no workbook at all.
[[noreturn]] void failNotXlsx(ZipPackage &package, const QString &workbookPart)
{
    // Only the first 100 bytes of the mimetype part are read for the test.
    if (package.hasPart(QStringLiteral("mimetype"))
        && package.readSmallPart(QStringLiteral("mimetype"), 100).startsWith("application/vnd.oasis.opendocument"))
        throw AppError(QStringLiteral("这是 OpenDocument 格式的文件（如 WPS 或 LibreOffice 保存的 .ods），"
                                      "请在原程序中另存为 Excel 工作簿（.xlsx）后再选择"));
    // Either a .bin workbook target or the usual binary workbook part marks the file as .xlsb.
    if (workbookPart.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive)
        || package.hasPart(QStringLiteral("xl/workbook.bin")))
        throw AppError(
            QStringLiteral("这是 Excel 二进制工作簿（.xlsb），请在 Excel 中另存为 Excel 工作簿（.xlsx）后再选择"));
    if (package.hasPart(QStringLiteral("word/document.xml")) || package.hasPart(QStringLiteral("ppt/presentation.xml")))
        throw AppError(QStringLiteral("这是 Word 或 PowerPoint 文件，不是 Excel 工作簿"));
    throw AppError(QStringLiteral("这是一个 ZIP 压缩包，但其中没有 Excel 工作簿"));
}

bool isTrue(QStringView value)
{
    // Only these two spellings count; "TRUE" or "yes" leave the default.
    return value == u"1" || value == u"true";
}

} // namespace

XlsxPackageParts XlsxPackageParts::read(ZipPackage &package)
{
    // The package-level relationships, read with "" as the source part.
    QString workbookPart = targetOfType(readRelationships(package, QString()), u"officeDocument");
    // Used only when the package names no workbook part through its relationships.
    if (workbookPart.isEmpty() && package.hasPart(QStringLiteral("xl/workbook.xml")))
        workbookPart = QStringLiteral("xl/workbook.xml");
    // A .bin target is refused even if the part exists.
    if (workbookPart.isEmpty() || workbookPart.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive)
        || !package.hasPart(workbookPart))
        failNotXlsx(package, workbookPart);

    const QHash<QString, Relationship> relationships = readRelationships(package, workbookPart);
    XlsxPackageParts parts;
    parts.sharedStrings = targetOfType(relationships, u"sharedStrings");
    parts.styles = targetOfType(relationships, u"styles");

    XmlPart workbook(package, workbookPart);
    // The first element must be the workbook root, or the part is not a workbook.
    if (!workbook.nextStartElement() || !workbook.isElement(u"workbook"))
        failNotXlsx(package, workbookPart);
    while (workbook.nextStartElement()) {
        if (workbook.isElement(u"workbookPr")) {
            if (isTrue(workbook.attribute(u"date1904")))
                parts.dateSystem = DateSystem::From1904;
        } else if (workbook.isElement(u"sheet")) {
            const QString name = workbook.attribute(u"name").toString();
            // A sheet whose relationship has another type, such as a chart sheet, is neither found
            // missing nor appended.
            const auto relationship = relationships.constFind(workbook.relationshipId().toString());
            // A sheet listed without its part may have been a worksheet: it keeps its place, and
            // only a reader that needs it refuses it.
            if (relationship == relationships.cend())
                parts.worksheets.append({name, QString()});
            else if (relationship->type == u"worksheet")
                parts.worksheets.append({name, relationship->target});
        }
    }
    return parts;
}
