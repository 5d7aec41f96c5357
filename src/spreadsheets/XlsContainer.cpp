/*
 * Turns an .xls file or an in-memory copy of one into the bytes of its workbook record stream.
 * workbookStreamOf first looks at the first eight bytes. A bare old worksheet is returned whole.
 * Anything without the compound document signature fails with a reason chosen from those bytes.
 * Otherwise libgsf opens the container, the "Workbook" or "Book" stream is found, and it is read
 * whole once its size has been checked against the file's. holdsEncryptedPackage opens the
 * container on its own and answers false instead of throwing.
 */
#include "XlsContainer.h"

#include "BiffRecord.h"
#include "GsfSupport.h"
#include "Unreadable.h"
#include "data/AppError.h"

#include <QtEndian>

namespace XlsContainer {

namespace {

// Names what the file is when it is not a compound document, so the user learns why.
[[noreturn]] void failNotCompoundDocument(QByteArrayView head, qint64 size)
{
    // An empty file has its own message, ahead of the tests on the head bytes.
    if (size == 0)
        throw AppError(QStringLiteral("文件是空的"));
    if (head.startsWith("PK\x03\x04"))
        throw AppError(
            QStringLiteral("这是 ZIP 格式的文件（例如 Excel 2007 及以后的 .xlsx），不是 Excel 97-2003 格式"));
    if (head.startsWith("\x09\x08"))
        throw AppError(QStringLiteral("这是没有复合文档外壳的旧版 Excel 数据流，不是 Excel 97-2003 工作簿。%1")
                           .arg(Unreadable::saveAsXlsxAdvice()));
    throw AppError(QStringLiteral("文件不是 OLE 复合文档（可能是改了扩展名的其他文件）"));
}

// Seeks back to the start first, so bytes already taken for the head are read again. A nonzero
// seek result or a short read throws `what`. The buffer is allocated at `size` before reading, so
// callers bound `size` first.
QByteArray readWhole(GsfInput *input, qint64 size, const QString &what)
{
    const Gsf::Functions &gsf = Gsf::library();
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (gsf.input_seek(input, 0, G_SEEK_SET)
        || !gsf.input_read(input, size_t(size), reinterpret_cast<guint8 *>(bytes.data())))
        throw AppError(what);
    return bytes;
}

// The index of the first of the named streams among the container's children, or -1. Stream
// names are compared without regard to case, as Excel does.
int childIndex(GsfInfile *container, std::initializer_list<const char *> names)
{
    const Gsf::Functions &gsf = Gsf::library();
    // The outer loop runs over the wanted names, so an earlier name wins wherever it sits: with
    // both "Workbook" and "Book" present, the index of "Workbook" is returned.
    for (const char *wanted : names) {
        const int count = gsf.infile_num_children(container);
        for (int i = 0; i < count; ++i) {
            const char *name = gsf.infile_name_by_index(container, i);
            // Children without a name are passed over.
            if (name && qstricmp(name, wanted) == 0)
                return i;
        }
    }
    return -1;
}

const char EncryptedPackage[] = "EncryptedPackage";

QByteArray workbookStreamOf(GsfInput *input)
{
    const Gsf::Functions &gsf = Gsf::library();
    const qint64 containerSize = gsf.input_size(input);
    // Stays zero-filled unless the file holds at least eight bytes.
    QByteArray head(8, '\0');
    if (containerSize >= 8 && !gsf.input_read(input, 8, reinterpret_cast<guint8 *>(head.data())))
        throw AppError(QStringLiteral("文件无法读取"));
    static const QByteArray oleSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // Tested before the signature, because such a file has no container; readWhole seeks back to
    // include the head.
    if (containerSize >= 8 && startsOldWorksheet(head))
        return readWhole(input, containerSize, QStringLiteral("文件无法读取"));
    // A file under eight bytes cannot hold the signature and is refused here.
    if (containerSize < 8 || head != oleSignature)
        failNotCompoundDocument(QByteArrayView(head).first(qMin<qint64>(8, containerSize)), containerSize);
    // The head read moved the input, and the container parser must start at byte 0.
    if (gsf.input_seek(input, 0, G_SEEK_SET))
        throw AppError(QStringLiteral("文件无法读取"));

    Gsf::ErrorHolder error;
    Gsf::Ptr<GsfInfile> container(gsf.infile_msole_new(input, &error.error));
    if (!container)
        throw AppError(QStringLiteral("复合文档已损坏（%1）").arg(error.message()));
    const int streamIndex = childIndex(container.get(), {"Workbook", "Book"});
    // The encrypted package is looked for only when no workbook stream exists, so a container
    // holding both is read as a workbook.
    if (streamIndex < 0 && childIndex(container.get(), {EncryptedPackage}) >= 0)
        throw AppError(encryptedPackageReason());
    if (streamIndex < 0)
        throw AppError(QStringLiteral("复合文档中没有 Workbook 数据流，这不是 Excel 工作簿"));
    Gsf::Ptr<GsfInput> stream(gsf.infile_child_by_index(container.get(), streamIndex));
    if (!stream)
        throw AppError(QStringLiteral("Workbook 数据流已损坏，无法打开"));

    // A stream cannot be larger than the file holding it; a size beyond that is damage, not data.
    const qint64 streamSize = gsf.input_size(stream.get());
    // Both size checks come before readWhole allocates, so the buffer never exceeds the file's
    // size.
    if (streamSize <= 0)
        throw AppError(QStringLiteral("Workbook 数据流是空的"));
    if (streamSize > containerSize)
        throw AppError(QStringLiteral("Workbook 数据流的长度（%1 字节）与文件大小不符").arg(streamSize));
    return readWhole(stream.get(), streamSize, QStringLiteral("Workbook 数据流无法完整读出（文件被截断或已损坏）"));
}

} // namespace

// Takes the first record's type and length, both little-endian. It accepts any BOF type except
// BiffType::Bof, with a length from 4 to 20. Fewer than four bytes give false.
bool startsOldWorksheet(QByteArrayView head)
{
    if (head.size() < 4)
        return false;
    const quint16 type = qFromLittleEndian<quint16>(head.data());
    const quint16 bofSize = qFromLittleEndian<quint16>(head.data() + 2);
    return BiffType::isAnyBof(type) && type != BiffType::Bof && bofSize >= 4 && bofSize <= 20;
}

QByteArray workbookStreamOfFile(const QString &path)
{
    return workbookStreamOf(Gsf::openFile(path).get());
}

bool holdsEncryptedPackage(const QString &path)
{
    // Only AppError is caught. A file that cannot be opened, or that is no container, gives false.
    try {
        Gsf::Ptr<GsfInput> input = Gsf::openFile(path);
        Gsf::ErrorHolder error;
        Gsf::Ptr<GsfInfile> container(Gsf::library().infile_msole_new(input.get(), &error.error));
        return container && childIndex(container.get(), {EncryptedPackage}) >= 0;
    } catch (const AppError &) {
        return false;
    }
}

QString encryptedPackageReason()
{
    return QStringLiteral("工作簿设有打开密码（已加密）。请在 Excel 中打开它，取消密码后另存，再选择另存的文件");
}

QByteArray workbookStreamOfBytes(const QByteArray &bytes)
{
    // With FALSE the buffer is not handed over for freeing, so `bytes` must outlive `input`. That
    // holds, because readWhole returns its own copy before `input` is released.
    Gsf::Ptr<GsfInput> input(
        Gsf::library().input_memory_new(reinterpret_cast<const guint8 *>(bytes.constData()), bytes.size(), FALSE));
    if (!input)
        throw AppError(QStringLiteral("数据无法读取"));
    return workbookStreamOf(input.get());
}

} // namespace XlsContainer
