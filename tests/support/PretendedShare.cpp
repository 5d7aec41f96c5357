#include "PretendedShare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <sys/statfs.h>

namespace {

std::mutex g_lock;
// Canonical folder paths and the magic number each answers with.
QMap<QString, quint32> g_shares;

// The magic number of a pretended share holding the path, or 0.
quint32 pretendedMagicOf(const char *path)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_shares.isEmpty())
        return 0;
    char *resolved = ::realpath(path, nullptr);
    if (!resolved)
        return 0;
    const QString canonical = QFile::decodeName(resolved);
    std::free(resolved);
    for (auto share = g_shares.cbegin(); share != g_shares.cend(); ++share) {
        if (canonical == share.key() || canonical.startsWith(share.key() + QLatin1Char('/')))
            return share.value();
    }
    return 0;
}

template <typename Buffer>
int answer(const char *name, const char *path, Buffer *buffer)
{
    using Real = int (*)(const char *, Buffer *);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, name));
    const int result = real(path, buffer);
    if (result == 0) {
        if (const quint32 magic = pretendedMagicOf(path))
            buffer->f_type = magic;
    }
    return result;
}

} // namespace

// The process's own statfs, in front of the C library's: the program's code asks it.
extern "C" int statfs(const char *path, struct statfs *buffer) __THROW
{
    return answer("statfs", path, buffer);
}

extern "C" int statfs64(const char *path, struct statfs64 *buffer) __THROW
{
    return answer("statfs64", path, buffer);
}

PretendedShare::PretendedShare(const QString &folder, quint32 magic) : m_folder(QFileInfo(folder).canonicalFilePath())
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_shares.insert(m_folder, magic);
}

PretendedShare::~PretendedShare()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_shares.remove(m_folder);
}
