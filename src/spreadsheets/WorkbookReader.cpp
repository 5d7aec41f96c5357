/*
 * Picks the reader for a table file from its first eight bytes, and consults the file's suffix
 * only when those bytes match no known kind. A compound document is first checked for an encrypted
 * newer workbook, which is refused as .xlsx, before it is read as .xls. The first-sheet entry
 * differs from the whole-file entry only in which .xlsx reader runs and in trimming the result. An
 * unknown suffix ends in Unreadable::fail.
 */
#include "WorkbookReader.h"

#include "CsvReader.h"
#include "Unreadable.h"
#include "XlsContainer.h"
#include "XlsReader.h"
#include "XlsxReader.h"

#include <QFile>
#include <QFileInfo>

namespace WorkbookReader {

namespace {

enum class Content
{
    CompoundDocument,
    OldWorksheet,
    ZipArchive,
    Other
};

Content contentOf(const QString &path)
{
    QFile file(path);
    // A directory or a file that will not open counts as Other, so its suffix picks the reader and
    // that reader's refusal names the intended format.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return Content::Other;
    // A file shorter than eight bytes fails the signature comparison, while the prefix checks
    // below still see whatever was read.
    const QByteArray head = file.read(8);
    if (head == QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return Content::CompoundDocument;
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return Content::ZipArchive;
    if (XlsContainer::startsOldWorksheet(head))
        return Content::OldWorksheet;
    return Content::Other;
}

QList<XlsSheet> readCompoundDocument(const QString &path)
{
    if (XlsContainer::holdsEncryptedPackage(path))
        Unreadable::fail(path, Unreadable::Format::Xlsx, XlsContainer::encryptedPackageReason());
    return XlsReader::readFile(path);
}

QList<XlsSheet> read(const QString &path, bool firstSheetOnly)
{
    // Only the .xlsx path has a first-sheet variant; the .xls and CSV paths read everything and
    // are trimmed by the caller.
    const auto readXlsx = firstSheetOnly ? XlsxReader::readFirstSheet : XlsxReader::readFile;
    switch (contentOf(path)) {
    case Content::CompoundDocument:
        return readCompoundDocument(path);
    case Content::OldWorksheet:
        return XlsReader::readFile(path);
    case Content::ZipArchive:
        return readXlsx(path);
    case Content::Other:
        break;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xls")
        return XlsReader::readFile(path);
    if (suffix == u"xlsx" || suffix == u"xlsm")
        return readXlsx(path);
    if (suffix == u"csv" || suffix == u"txt")
        return {CsvReader::readFile(path)};
    Unreadable::fail(path, Unreadable::Format::AnyTable,
                     QStringLiteral("只能读取 Excel 工作簿（.xls、.xlsx）和 CSV 文件（.csv）"));
}

} // namespace

QList<XlsSheet> readFile(const QString &path)
{
    return read(path, false);
}

QList<XlsSheet> readFirstSheet(const QString &path)
{
    QList<XlsSheet> sheets = read(path, true);
    // Trims results from readers that return every sheet; an empty list stays empty.
    if (sheets.size() > 1)
        sheets.resize(1);
    return sheets;
}

} // namespace WorkbookReader
