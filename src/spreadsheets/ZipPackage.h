#pragma once

#include "GsfSupport.h"

#include <QString>

#include <memory>

class QIODevice;
typedef struct _GsfInfile GsfInfile;

// The parts of a ZIP archive (an Office Open XML package), read through libgsf. Every byte the
// parts inflate to counts against one allowance for the whole archive: 100 times the size of
// the file, and never more than 500 MB. A small archive built to inflate to gigabytes is refused
// as soon as it passes that, before its content is held anywhere; so is a part with a stretch of
// more than 4 MB without a tag, which an XML parser would have to hold whole.
class ZipPackage
{
public:
    // Fails with the reason when the file cannot be opened or is no intact ZIP archive.
    explicit ZipPackage(const QString &path);
    ~ZipPackage();

    // Part names are paths inside the archive such as "xl/workbook.xml", matched without regard
    // to case, as Office matches them; an entry named "xl\workbook.xml" is that part too.
    bool hasPart(const QString &name) const;
    // The part as a device that inflates it piece by piece as it is read. Fails when the part is
    // missing. A read that finds the part damaged or the allowance spent fails (returns -1) and
    // leaves the reason in failure().
    std::unique_ptr<QIODevice> openPart(const QString &name);
    // A small part read whole (up to maxBytes), such as the "mimetype" of an OpenDocument file.
    QByteArray readSmallPart(const QString &name, qsizetype maxBytes);

    // Why the last read of a part failed, or "" while none has.
    const QString &failure() const { return m_failure; }

    static qint64 inflateAllowance(qint64 fileSize);

private:
    class PartDevice;
    Gsf::Ptr<GsfInput> findPart(const QString &name) const;

    Gsf::Ptr<GsfInput> m_file;
    Gsf::Ptr<GsfInfile> m_archive;
    qint64 m_allowance = 0;
    qint64 m_inflated = 0;
    QString m_failure;
};
