/*
 * Opens a ZIP archive through libgsf, checks that it starts with the "PK" signature, and hands out
 * its parts by name as read-only devices. Names are normalized to slash-separated steps and
 * matched case-insensitively down the folder tree, with a backslash in an entry's name read as a
 * slash. Each PartDevice inflates only what its reader asks for and adds those bytes to one
 * running total kept in the package. A read fails with -1 and leaves its reason in the package's
 * failure text when that total would pass the allowance, when the part is damaged, or when a
 * stretch without '<' grows too long. Every device keeps a reference to its package, so the
 * package must outlive the devices it opens.
 */
#include "ZipPackage.h"

#include "data/AppError.h"

#include <QIODevice>
#include <QStringList>

#include <cstring>

namespace {

// A 2 MB file may inflate to 200 MB in all; from 5 MB upward, 100 times the size reaches the 500
// MB ceiling, and the ceiling applies instead.
constexpr qint64 AllowanceFactor = 100;
constexpr qint64 AllowanceCeiling = 500LL * 1024 * 1024;
// The longest stretch of a part without a '<'. An XML parser holds a text or a tag whole, and no
// cell text or tag of a workbook comes near this (a cell holds at most 32,767 characters).
constexpr qint64 LongestStretch = 4LL * 1024 * 1024;

// A child counts as a folder only when libgsf can view it as an infile and reports zero or more
// children for it.
bool isFolder(GsfInput *input)
{
    const Gsf::Functions &gsf = Gsf::library();
    GsfInfile *folder = gsf.asFolder(input);
    return folder && gsf.infile_num_children(folder) >= 0;
}

// The part at `steps` below the folder. Some report generators name entries with "\" for "/"
// ("xl\workbook.xml"), which libgsf keeps as one name in the folder above: such a name may
// stand for several steps, as other readers take it.
Gsf::Ptr<GsfInput> partBelow(GsfInfile *folder, QStringView steps)
{
    const Gsf::Functions &gsf = Gsf::library();
    const int count = gsf.infile_num_children(folder);
    for (int i = 0; i < count; ++i) {
        const char *rawName = gsf.infile_name_by_index(folder, i);
        if (!rawName)
            continue;
        const QString name = QString::fromUtf8(rawName).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // An entry matches when it equals all of `steps`, or a leading run of it that stops just
        // before a '/'. With steps "xl/workbook.xml" and a folder entry "xl", the second test
        // holds and the search goes on with "workbook.xml" inside it. A flat entry
        // "xl\workbook.xml" becomes "xl/workbook.xml" and matches whole.
        const bool whole = steps.compare(name, Qt::CaseInsensitive) == 0;
        if (!whole
            && !(steps.size() > name.size() && steps.at(name.size()) == u'/'
                 && steps.first(name.size()).compare(name, Qt::CaseInsensitive) == 0))
            continue;
        Gsf::Ptr<GsfInput> child(gsf.infile_child_by_index(folder, i));
        if (!child)
            continue;
        if (whole) {
            // A folder is no part.
            if (!isFolder(child.get()))
                return child;
        } else if (GsfInfile *below = gsf.asFolder(child.get())) {
            // When a folder that matches as a prefix does not hold the part, the search does not
            // end; the later entries at this level are still tried.
            if (Gsf::Ptr<GsfInput> part = partBelow(below, steps.sliced(name.size() + 1)))
                return part;
        }
    }
    return nullptr;
}

} // namespace

// Inflates a part only as far as it is read, counting every byte against the archive's allowance.
class ZipPackage::PartDevice : public QIODevice
{
public:
    // The device is opened at once and unbuffered, so each read the caller makes comes straight to
    // readData and is counted when it happens, not ahead of it.
    PartDevice(ZipPackage &package, Gsf::Ptr<GsfInput> part, QString name)
        : m_package(package), m_part(std::move(part)), m_name(std::move(name))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // Sequential: the part is read from start to end only, with no seeking and no size.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const Gsf::Functions &gsf = Gsf::library();
        // Asks for no more than libgsf reports as left of the part; at the end nothing is left,
        // and returning 0 tells QIODevice there is no more data.
        const qint64 wanted = qMin(maxSize, qint64(gsf.input_remaining(m_part.get())));
        if (wanted <= 0)
            return 0;
        // The allowance is checked before inflating, against all parts read so far, so a read that
        // would cross it inflates nothing. With an allowance of 200 MB and 199.9 MB already
        // inflated, a further 1 MB read fails.
        if (m_package.m_inflated + wanted > m_package.m_allowance) {
            m_package.m_failure = QStringLiteral("压缩包解压后的内容超过了 %1 MB（文件大小的 %2 倍，最多 %3 MB），"
                                                 "这不像是正常的工作簿")
                                      .arg(m_package.m_allowance / (1024 * 1024))
                                      .arg(AllowanceFactor)
                                      .arg(AllowanceCeiling / (1024 * 1024));
            return -1;
        }
        if (!gsf.input_read(m_part.get(), size_t(wanted), reinterpret_cast<guint8 *>(data))) {
            m_package.m_failure = QStringLiteral("压缩包中的“%1”已损坏，无法解压").arg(m_name);
            return -1;
        }
        m_package.m_inflated += wanted;
        const char *lastTag = static_cast<const char *>(memrchr(data, '<', size_t(wanted)));
        // m_sinceTag counts the bytes after the last '<'. When this chunk holds one, only the
        // bytes after it count; otherwise the whole chunk is added to the count carried from
        // earlier reads. A 10-byte chunk whose last '<' is at index 6 leaves 3.
        m_sinceTag = lastTag ? data + wanted - lastTag - 1 : m_sinceTag + wanted;
        if (m_sinceTag > LongestStretch) {
            m_package.m_failure = QStringLiteral("“%1”中有一段超过 %2 MB 的连续内容，这不像是正常的工作簿")
                                      .arg(m_name)
                                      .arg(LongestStretch / (1024 * 1024));
            return -1;
        }
        return wanted;
    }

    // The device is read-only, so every write fails.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    ZipPackage &m_package;
    Gsf::Ptr<GsfInput> m_part;
    QString m_name;
    qint64 m_sinceTag = 0;
};

// An empty file, and one too short or not starting with "PK", are refused with their own reasons
// before libgsf parses the archive. The read position is put back to 0 so the ZIP reader starts at
// the beginning, and a failed seek is refused too.
ZipPackage::ZipPackage(const QString &path) : m_file(Gsf::openFile(path))
{
    const Gsf::Functions &gsf = Gsf::library();
    const qint64 size = gsf.input_size(m_file.get());
    if (size == 0)
        throw AppError(QStringLiteral("文件是空的"));
    char head[4] = {};
    if (size < 4 || !gsf.input_read(m_file.get(), 4, reinterpret_cast<guint8 *>(head))
        || gsf.input_seek(m_file.get(), 0, G_SEEK_SET) || QByteArrayView(head, 2) != "PK")
        throw AppError(QStringLiteral("文件不是 ZIP 压缩包（可能是改了扩展名的其他文件）"));
    // The allowance is fixed from the file's size before any part is read.
    m_allowance = inflateAllowance(size);
    Gsf::ErrorHolder error;
    m_archive.reset(gsf.infile_zip_new(m_file.get(), &error.error));
    if (!m_archive)
        throw AppError(QStringLiteral("ZIP 压缩包已损坏或不完整（%1）").arg(error.message()));
}

ZipPackage::~ZipPackage() = default;

qint64 ZipPackage::inflateAllowance(qint64 fileSize)
{
    return qMin(fileSize * AllowanceFactor, AllowanceCeiling);
}

Gsf::Ptr<GsfInput> ZipPackage::findPart(const QString &name) const
{
    // Empty steps are dropped, so "/xl//workbook.xml" looks up "xl/workbook.xml"; a name made only
    // of slashes finds nothing.
    const QString steps = name.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
    if (steps.isEmpty())
        return nullptr;
    return partBelow(m_archive.get(), steps);
}

bool ZipPackage::hasPart(const QString &name) const
{
    return findPart(name) != nullptr;
}

std::unique_ptr<QIODevice> ZipPackage::openPart(const QString &name)
{
    Gsf::Ptr<GsfInput> part = findPart(name);
    if (!part)
        throw AppError(QStringLiteral("压缩包中缺少“%1”").arg(name));
    // The name as the caller gave it is kept only for the failure texts.
    return std::make_unique<PartDevice>(*this, std::move(part), name);
}

QByteArray ZipPackage::readSmallPart(const QString &name, qsizetype maxBytes)
{
    const std::unique_ptr<QIODevice> part = openPart(name);
    // At most maxBytes are read, so a longer part is cut off rather than refused. A failing
    // readData ends the read, and the failure text it left turns the result into an error.
    const QByteArray bytes = part->read(maxBytes);
    if (!m_failure.isEmpty())
        throw AppError(m_failure);
    return bytes;
}
