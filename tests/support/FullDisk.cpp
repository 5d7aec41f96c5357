/*
 * Wraps SQLite's default VFS in a shim VFS whose files forward every call to the real file. The
 * only exception is xWrite, which answers SQLITE_FULL while the flag is set. install registers the
 * shim once as the new default, so only connections opened after it use it. shimOpen then lays
 * each real file just behind its shim header. setFull flips the shared flag that every shim write
 * reads.
 */
#include "FullDisk.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace FullDisk {

namespace {

// Atomic because SQLite may write from any thread while the test flips the flag.
std::atomic<bool> g_full{false};
// Stays null until install, so it also serves as the guard that makes install run once.
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_shim;

// The shim's file: the real file lives right behind it in the same allocation.
struct ShimFile
{
    sqlite3_file base;
    // `this + 1` is the first byte past the header. szOsFile reserves sizeof(ShimFile) plus the
    // real size N, so the real file's N bytes sit exactly there.
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

sqlite3_file *realOf(sqlite3_file *file)
{
    return reinterpret_cast<ShimFile *>(file)->real();
}

int shimClose(sqlite3_file *f)
{
    return realOf(f)->pMethods->xClose(realOf(f));
}
int shimRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
// While full, the write never reaches the real file, so the file is untouched; reads, syncs and
// locks still pass through.
int shimWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    if (g_full)
        return SQLITE_FULL;
    return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
}
int shimTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int shimSync(sqlite3_file *f, int flags)
{
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int shimFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int shimLock(sqlite3_file *f, int lock)
{
    return realOf(f)->pMethods->xLock(realOf(f), lock);
}
int shimUnlock(sqlite3_file *f, int lock)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), lock);
}
int shimCheckReservedLock(sqlite3_file *f, int *out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int shimFileControl(sqlite3_file *f, int op, void *arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int shimSectorSize(sqlite3_file *f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int shimDeviceCharacteristics(sqlite3_file *f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int shimShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **out)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int shimShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file *f)
{
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int shimShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int shimFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int shimUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *page)
{
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
}

// Version 3 lets SQLite call the shared-memory and fetch members too, so each of them must forward
// as well.
const sqlite3_io_methods g_methods = {
    3,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    shimFetch,
    shimUnfetch,
};

int shimOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *shim = reinterpret_cast<ShimFile *>(file);
    // Zeroing leaves the real pMethods null if xOpen fails without setting it, which the check
    // below relies on.
    std::memset(shim->real(), 0, size_t(g_real->szOsFile));
    const int result = g_real->xOpen(g_real, name, shim->real(), flags, outFlags);
    // SQLite calls xClose only on a file whose methods are set.
    shim->base.pMethods = shim->real()->pMethods ? &g_methods : nullptr;
    return result;
}

} // namespace

void install()
{
    if (g_real)
        return;
    // Copies the default VFS whole, so delete, access, randomness and the other VFS-level calls
    // stay the real ones.
    g_real = sqlite3_vfs_find(nullptr);
    g_shim = *g_real;
    g_shim.zName = "full-disk";
    g_shim.szOsFile = int(sizeof(ShimFile)) + g_real->szOsFile;
    g_shim.xOpen = shimOpen;
    // The 1 makes the shim the default, which is why connections opened before install bypass it.
    sqlite3_vfs_register(&g_shim, 1);
}

void setFull(bool full)
{
    // Stays in force until cleared, and it affects every file of every connection opened through
    // the shim.
    g_full = full;
}

} // namespace FullDisk
