#include "XlsContainer.h"

#include "data/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <memory>

namespace XlsContainer {

namespace {

struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template<typename T>
using GsfPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorHolder
{
    GError *error = nullptr;
    ~GErrorHolder()
    {
        if (error)
            g_error_free(error);
    }
    QString message() const { return error ? QString::fromUtf8(error->message) : QString(); }
};

Q_LOGGING_CATEGORY(lcGsf, "employee.import.gsf", QtWarningMsg)

// libgsf writes what it finds wrong in a damaged container to stderr and works around it; the
// reader reports damage to the user itself, so libgsf's remarks go to a debug category instead.
void forwardGsfMessage(const gchar *domain, GLogLevelFlags, const gchar *message, gpointer)
{
    qCDebug(lcGsf, "%s: %s", domain, message);
}

void initialiseGsf()
{
    static const bool initialised = [] {
        gsf_init();
        const auto levels = GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE
                                           | G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
        for (const char *domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain, levels, forwardGsfMessage, nullptr);
        return true;
    }();
    Q_UNUSED(initialised);
}

// Names what the file is when it is not a compound document, so the user learns why.
[[noreturn]] void failNotCompoundDocument(QByteArrayView head, qint64 size)
{
    if (size == 0)
        throw AppError(QStringLiteral("文件是空的"));
    if (head.startsWith("PK\x03\x04"))
        throw AppError(QStringLiteral("这是 ZIP 格式的文件（例如 Excel 2007 及以后的 .xlsx），不是 Excel 97-2003 格式"));
    if (head.size() >= 2) {
        const quint16 first = quint16(quint8(head[0]) | (quint8(head[1]) << 8));
        switch (first) {
        case 0x0009:
        case 0x0209:
        case 0x0409:
            throw AppError(QStringLiteral("这是 Excel 2.x-4.0 的单张工作表文件（BIFF%1），不是 Excel 97-2003 格式")
                               .arg(first == 0x0009 ? 2 : first == 0x0209 ? 3 : 4));
        case 0x0809:
            throw AppError(QStringLiteral("这是没有复合文档外壳的旧版 Excel 数据流，不是 Excel 97-2003 工作簿"));
        default:
            break;
        }
    }
    throw AppError(QStringLiteral("文件不是 OLE 复合文档（可能是改了扩展名的其他文件）"));
}

// The index of the workbook stream among the container's children, or -1.
int workbookChildIndex(GsfInfile *container)
{
    // Stream names are compared without regard to case, as Excel does.
    for (const char *wanted : {"Workbook", "Book"}) {
        const int count = gsf_infile_num_children(container);
        for (int i = 0; i < count; ++i) {
            const char *name = gsf_infile_name_by_index(container, i);
            if (name && qstricmp(name, wanted) == 0)
                return i;
        }
    }
    return -1;
}

QByteArray workbookStreamOf(GsfInput *input)
{
    const qint64 containerSize = gsf_input_size(input);
    QByteArray head(8, '\0');
    if (containerSize >= 8 && !gsf_input_read(input, 8, reinterpret_cast<guint8 *>(head.data())))
        throw AppError(QStringLiteral("文件无法读取"));
    static const QByteArray oleSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (containerSize < 8 || head != oleSignature)
        failNotCompoundDocument(QByteArrayView(head).first(qMin<qint64>(8, containerSize)), containerSize);
    if (gsf_input_seek(input, 0, G_SEEK_SET))
        throw AppError(QStringLiteral("文件无法读取"));

    GErrorHolder error;
    GsfPtr<GsfInfile> container(gsf_infile_msole_new(input, &error.error));
    if (!container)
        throw AppError(QStringLiteral("复合文档已损坏（%1）").arg(error.message()));
    const int streamIndex = workbookChildIndex(container.get());
    if (streamIndex < 0)
        throw AppError(QStringLiteral("复合文档中没有 Workbook 数据流，这不是 Excel 工作簿"));
    GsfPtr<GsfInput> stream(gsf_infile_child_by_index(container.get(), streamIndex));
    if (!stream)
        throw AppError(QStringLiteral("Workbook 数据流已损坏，无法打开"));

    // A stream cannot be larger than the file holding it; a size beyond that is damage, not data.
    const qint64 streamSize = gsf_input_size(stream.get());
    if (streamSize <= 0)
        throw AppError(QStringLiteral("Workbook 数据流是空的"));
    if (streamSize > containerSize)
        throw AppError(QStringLiteral("Workbook 数据流的长度（%1 字节）与文件大小不符").arg(streamSize));
    QByteArray bytes(qsizetype(streamSize), Qt::Uninitialized);
    if (!gsf_input_read(stream.get(), size_t(streamSize), reinterpret_cast<guint8 *>(bytes.data())))
        throw AppError(QStringLiteral("Workbook 数据流无法完整读出（文件被截断或已损坏）"));
    return bytes;
}

} // namespace

QByteArray workbookStreamOfFile(const QString &path)
{
    // libgsf opens a folder as an empty file; say what it is instead.
    if (QFileInfo(path).isDir())
        throw AppError(QStringLiteral("文件无法打开（这是一个文件夹）"));
    initialiseGsf();
    GErrorHolder error;
    GsfPtr<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(path).constData(), &error.error));
    if (!input)
        throw AppError(QStringLiteral("文件无法打开（%1）").arg(error.message()));
    return workbookStreamOf(input.get());
}

QByteArray workbookStreamOfBytes(const QByteArray &bytes)
{
    initialiseGsf();
    GsfPtr<GsfInput> input(
        gsf_input_memory_new(reinterpret_cast<const guint8 *>(bytes.constData()), bytes.size(), FALSE));
    if (!input)
        throw AppError(QStringLiteral("数据无法读取"));
    return workbookStreamOf(input.get());
}

} // namespace XlsContainer
