#pragma once

#include <QString>

// A file written the safe way: under a temporary name in the target's own folder, renamed over
// the target only by commit(). Until then the target is untouched, and a ReplacingFile dropped
// without commit() removes what it wrote. Failures are AppErrors "无法保存“<name>”：<reason>。".
class ReplacingFile
{
public:
    // Creates the temporary file, so a missing or read-only folder fails here, before any work.
    explicit ReplacingFile(const QString &target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    const QString &temporaryPath() const { return m_temporaryPath; }
    // The descriptor of the open temporary file, for writing it directly.
    int descriptor() const { return m_descriptor; }

    // Flushes the written file to disk, gives it the permissions a new file gets, and puts it in
    // the target's place.
    void commit();

    // Fails naming the target, with `reason` or the reason errno gives.
    [[noreturn]] void fail(const QString &reason) const;
    [[noreturn]] void failWithErrno(int error) const;

    static QString reasonOfErrno(int error);

private:
    void closeDescriptor();

    QString m_target;
    QString m_temporaryPath;
    int m_descriptor = -1;
    bool m_committed = false;
};
