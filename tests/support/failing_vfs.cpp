/*
 * Puts a thin layer between SQLite and its default file system layer. install() registers a copy
 * of the real VFS whose xOpen wraps each file; the wrapped file's methods forward to the real
 * ones, except that xWrite refuses while the flag is set. The flag and the counter are shared by
 * all files opened through the layer.
 */
#include "support/failing_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace {

// Atomic, as SQLite may write on one thread while a test sets the flag on another.
std::atomic<bool> g_failing {false};
std::atomic<int> g_refused {0};
sqlite3_vfs *g_real = nullptr;
// SQLite keeps a pointer to the registered VFS, so it needs static storage.
sqlite3_vfs g_vfs;

// Our file is followed in memory by the real layer's file.
struct File {
    // Must stay first: SQLite hands back a sqlite3_file pointer that is cast to File.
    sqlite3_file base;
    sqlite3_file *real;
};

sqlite3_file *real(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f)->real;
}

int xClose(sqlite3_file *f)
{
    return real(f)->pMethods->xClose(real(f));
}
int xRead(sqlite3_file *f, void *p, int n, sqlite3_int64 off)
{
    return real(f)->pMethods->xRead(real(f), p, n, off);
}
int xWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 off)
{
    // Refused before the real file is touched, so no part of the data lands. Truncates, syncs and
    // locks still go through.
    if (g_failing) {
        ++g_refused;
        return SQLITE_FULL;
    }
    return real(f)->pMethods->xWrite(real(f), p, n, off);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file *f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file *f, int l)
{
    return real(f)->pMethods->xLock(real(f), l);
}
int xUnlock(sqlite3_file *f, int l)
{
    return real(f)->pMethods->xUnlock(real(f), l);
}
int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file *f, int op, void *arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file *f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file *f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
// WAL mode needs the shared-memory calls; they do not pass through xWrite, so the flag leaves them
// alone.
int xShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **p)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, p);
}
int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file *f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}

// Memory-mapped reads would bypass the layer; version 2 has none.
const sqlite3_io_methods g_methods = {2, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
    xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier,
    xShmUnmap, nullptr, nullptr};

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *file = reinterpret_cast<File *>(f);
    // SQLite allocates szOsFile bytes for each file; the real layer's part starts right after ours
    // and is not freed separately.
    file->real = reinterpret_cast<sqlite3_file *>(file + 1);
    // The real layer gets its own VFS, not our copy.
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open, so ours is set only
    // if the real one is.
    file->base.pMethods = file->real->pMethods ? &g_methods : nullptr;
    return rc;
}

} // namespace

void FailingVfs::install()
{
    // A second pass would find our own layer as the default and make xOpen call itself without
    // end.
    if (g_real)
        return;
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = *g_real;
    g_vfs.zName = "wvn-failing";
    // Room for both parts: with 8-byte pointers, 16 bytes more than the real layer asks for.
    g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
    g_vfs.xOpen = xOpen;
    sqlite3_vfs_register(&g_vfs, 1);
}

void FailingVfs::setFailing(bool failing)
{
    // Also affects files already open, from their next write on.
    g_failing = failing;
}

int FailingVfs::refusedWrites()
{
    // Disarming does not reset the count, so compare it before and after.
    return g_refused;
}
