/*
 * Wraps SQLite's default VFS, which does the real input and output. Under the power's lock, a
 * write or truncation first notes the old size and bytes in its path's record, then changes the
 * real file, then counts as an operation, which may set off the cut. A sync empties the record. At
 * the cut, lose() goes through the records by path, undoes them on the files and, in the torn
 * mode, replays a random part. Open handles and the path map share the records, so forget() needs
 * every file closed.
 */
#include "support/power_cut_vfs.h"

#include <algorithm>
#include <limits>
#include <map>
#include <new>
#include <vector>

#include <sqlite3.h>

#include <QByteArray>
#include <QFile>

namespace tillora::test {

namespace {

constexpr qint64 kSector = 512;

// One write or truncation since the file's last sync, with what it replaced.
struct Change {
    bool truncation = false;
    sqlite3_int64 offset = 0;      // a write's start; a truncation's new size
    sqlite3_int64 sizeBefore = 0;  // the file's size before it
    QByteArray before;             // the bytes it replaced (a truncation: the tail it cut off)
    QByteArray after;              // a write's bytes
};

// One per path, shared by all handles open on it, so a sync through one handle also settles what
// another wrote.
struct FileRecord {
    std::vector<Change> unsynced;
};

}  // namespace

struct PowerCutVfs::Impl {
    explicit Impl(PowerCut& p) : power(p) {}
    PowerCut& power;
    // SQLite keeps a pointer to this while it is registered, so it must not move; Impl lives on
    // the heap for as long as the VFS does.
    sqlite3_vfs vfs{};
    sqlite3_vfs* real = nullptr;
    std::map<std::string, std::shared_ptr<FileRecord>> files;  // by path, beyond their handles
};

namespace {

// Our handle; the default VFS's own handle follows it in the same block.
struct File {
    // Must stay the first member: SQLite only knows a sqlite3_file*, and fileOf() casts that same
    // address back to File.
    sqlite3_file base;
    PowerCutVfs::Impl* owner;
    std::shared_ptr<FileRecord> record;  // none for temporary files: they keep nothing
    sqlite3_file* real;
};

// Rounded up to a multiple of 16 so that the handle placed behind it is aligned: a File of 40
// bytes gives (40 + 15) / 16 * 16 = 48.
constexpr int kFileHeader = static_cast<int>((sizeof(File) + 15) / 16 * 16);

File* fileOf(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f);
}
sqlite3_file* realOf(sqlite3_file* f)
{
    return fileOf(f)->real;
}
PowerCut& powerOf(sqlite3_file* f)
{
    return fileOf(f)->owner->power;
}
PowerCutVfs::Impl* implOf(sqlite3_vfs* vfs)
{
    return static_cast<PowerCutVfs::Impl*>(vfs->pAppData);
}

int fileClose(sqlite3_file* f)
{
    File* file = fileOf(f);
    const int code = file->real->pMethods ? file->real->pMethods->xClose(file->real) : SQLITE_OK;
    // SQLite owns the memory, so only the destructor runs. It gives up this handle's share of the
    // record; the path map still holds the other.
    file->~File();
    return code;
}

// Keeps `change` with the file's size before it and the bytes of [from, to)
// it replaces (as far as the file reaches).
int record(File& file, Change change, sqlite3_int64 from, sqlite3_int64 to)
{
    // Must run before the real change, while the old size and bytes can still be read, and only
    // for a file that has a record.
    sqlite3_file* real = file.real;
    if (int code = real->pMethods->xFileSize(real, &change.sizeBefore); code != SQLITE_OK)
        return code;
    // For a file of 1000 bytes, a write over [900, 1100) replaces 100 bytes. One that starts at or
    // past the end gives zero or less, and then only the size is kept.
    const sqlite3_int64 replaced = std::min(to, change.sizeBefore) - from;
    if (replaced > 0) {
        change.before.resize(static_cast<qsizetype>(replaced));
        if (int code = real->pMethods->xRead(real, change.before.data(), static_cast<int>(replaced), from);
            code != SQLITE_OK)
            return code;
    }
    file.record->unsynced.push_back(std::move(change));
    return SQLITE_OK;
}

int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    auto lock = powerOf(f).hold();
    if (powerOf(f).offHeld())
        return SQLITE_IOERR_READ;
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}

int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    File* file = fileOf(f);
    PowerCut& power = file->owner->power;
    // Held until the operation is counted, so no cut can fall between noting the change and making
    // it.
    auto lock = power.hold();
    if (power.offHeld())
        return SQLITE_IOERR_WRITE;
    sqlite3_file* real = file->real;
    if (file->record) {
        Change change;
        change.offset = offset;
        // A copy, because the buffer belongs to SQLite and the torn mode needs the bytes again at
        // the cut.
        change.after = QByteArray(static_cast<const char*>(buffer), amount);
        // If the old content cannot be kept, the write is neither made nor counted, as it could
        // not be undone later.
        if (int code = record(*file, std::move(change), offset, offset + amount); code != SQLITE_OK)
            return code;
    }
    const int code = real->pMethods->xWrite(real, buffer, amount, offset);
    // The operation that sets off the cut still returns its own result, though its change may be
    // gone already; failures begin with the next call. Files without a record do not count.
    if (file->record)
        power.operationDone();
    return code;
}

int fileTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    File* file = fileOf(f);
    PowerCut& power = file->owner->power;
    auto lock = power.hold();
    if (power.offHeld())
        return SQLITE_IOERR_TRUNCATE;
    sqlite3_file* real = file->real;
    if (file->record) {
        Change change;
        change.truncation = true;
        change.offset = size;
        // The open upper end makes record() keep everything from the new size to the end of the
        // file. When the truncation makes the file longer, there is no tail to keep.
        if (int code = record(*file, std::move(change), size, std::numeric_limits<sqlite3_int64>::max());
            code != SQLITE_OK)
            return code;
    }
    const int code = real->pMethods->xTruncate(real, size);
    if (file->record)
        power.operationDone();
    return code;
}

// The real disk is never synced: the record is what stands for it.
int fileSync(sqlite3_file* f, int)
{
    File* file = fileOf(f);
    PowerCut& power = file->owner->power;
    auto lock = power.hold();
    if (power.offHeld())
        return SQLITE_IOERR_FSYNC;
    if (file->record) {
        // Cleared before the operation is counted: if the cut falls due on this very sync, the
        // file already has nothing left to lose.
        file->record->unsynced.clear();
        power.operationDone();
    }
    return SQLITE_OK;
}

int fileSize(sqlite3_file* f, sqlite3_int64* size)
{
    auto lock = powerOf(f).hold();
    if (powerOf(f).offHeld())
        return SQLITE_IOERR_FSTAT;
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}

// Locks, file controls and the shared memory are the process's, not the
// disk's: they go through also after the cut, so connections can close.
int fileLock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int fileUnlock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int fileCheckReservedLock(sqlite3_file* f, int* out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int fileSectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int fileDeviceCharacteristics(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int fileShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f)
{
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int fileShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}

// Version 2: no memory-mapped reads, which would go around xRead.
const sqlite3_io_methods kMethods = {
    2,          fileClose,      fileRead,         fileWrite,     fileTruncate,
    fileSync,   fileSize,       fileLock,         fileUnlock,    fileCheckReservedLock,
    fileControl, fileSectorSize, fileDeviceCharacteristics, fileShmMap, fileShmLock,
    fileShmBarrier, fileShmUnmap, nullptr,       nullptr,
};

int vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* impl = implOf(vfs);
    auto lock = impl->power.hold();
    // SQLite calls xClose after a failed open if the methods are set, so they stay null on every
    // path that fails.
    f->pMethods = nullptr;
    if (impl->power.offHeld())
        return SQLITE_CANTOPEN;
    // SQLite hands over raw memory; the shared_ptr inside has to be constructed before anything is
    // assigned to it.
    auto* file = new (f) File{};
    file->owner = impl;
    file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kFileHeader);
    file->real->pMethods = nullptr;
    const int code = impl->real->xOpen(impl->real, name, file->real, flags, outFlags);
    if (code != SQLITE_OK) {
        // A default VFS that failed but set its methods expects a close, and SQLite will not see
        // that inner handle to do it.
        if (file->real->pMethods)
            file->real->pMethods->xClose(file->real);
        file->~File();
        f->pMethods = nullptr;
        return code;
    }
    if (name && !(flags & SQLITE_OPEN_DELETEONCLOSE)) {
        // A path opened before gets its old record back, so writes left unsynced by a closed
        // handle can still be lost at a cut.
        auto& record = impl->files[name];
        if (!record)
            record = std::make_shared<FileRecord>();
        file->record = record;
    }
    file->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncFolder)
{
    auto* impl = implOf(vfs);
    auto lock = impl->power.hold();
    if (impl->power.offHeld())
        return SQLITE_IOERR_DELETE;
    const int code = impl->real->xDelete(impl->real, name, syncFolder);
    // lose() only goes through the map, so a cut no longer touches the deleted file. A handle
    // still open keeps its record alive, and a new file of that name starts with an empty one.
    impl->files.erase(name);
    impl->power.operationDone();
    return code;
}

int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    auto* impl = implOf(vfs);
    auto lock = impl->power.hold();
    if (impl->power.offHeld())
        return SQLITE_IOERR_ACCESS;
    return impl->real->xAccess(impl->real, name, flags, out);
}

// From here on, calls pass to the default VFS with its own structure as the first argument, since
// its functions expect their own data there. They take no lock and go on working after the cut.
int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    return implOf(vfs)->real->xFullPathname(implOf(vfs)->real, name, size, out);
}
void* vfsDlOpen(sqlite3_vfs* vfs, const char* name)
{
    return implOf(vfs)->real->xDlOpen(implOf(vfs)->real, name);
}
void vfsDlError(sqlite3_vfs* vfs, int size, char* out)
{
    implOf(vfs)->real->xDlError(implOf(vfs)->real, size, out);
}
void (*vfsDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void)
{
    return implOf(vfs)->real->xDlSym(implOf(vfs)->real, handle, symbol);
}
void vfsDlClose(sqlite3_vfs* vfs, void* handle)
{
    implOf(vfs)->real->xDlClose(implOf(vfs)->real, handle);
}
int vfsRandomness(sqlite3_vfs* vfs, int size, char* out)
{
    return implOf(vfs)->real->xRandomness(implOf(vfs)->real, size, out);
}
int vfsSleep(sqlite3_vfs* vfs, int microseconds)
{
    return implOf(vfs)->real->xSleep(implOf(vfs)->real, microseconds);
}
int vfsCurrentTime(sqlite3_vfs* vfs, double* out)
{
    return implOf(vfs)->real->xCurrentTime(implOf(vfs)->real, out);
}
int vfsGetLastError(sqlite3_vfs* vfs, int size, char* out)
{
    return implOf(vfs)->real->xGetLastError(implOf(vfs)->real, size, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out)
{
    return implOf(vfs)->real->xCurrentTimeInt64(implOf(vfs)->real, out);
}
int vfsSetSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call)
{
    return implOf(vfs)->real->xSetSystemCall(implOf(vfs)->real, name, call);
}
sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs* vfs, const char* name)
{
    return implOf(vfs)->real->xGetSystemCall(implOf(vfs)->real, name);
}
const char* vfsNextSystemCall(sqlite3_vfs* vfs, const char* name)
{
    return implOf(vfs)->real->xNextSystemCall(implOf(vfs)->real, name);
}

// Undoes the changes newest first: the file is as it was at its last sync.
void putBack(QFile& file, const std::vector<Change>& changes)
{
    // The order matters where changes overlap. If A was overwritten by B and then B by C, the
    // records hold A and B; going backwards writes B, then A, while going forwards would end at B.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        if (it->truncation) {
            // Cut from 1000 bytes to 400, the file gets its 600 bytes back at offset 400 and so
            // its old length too. A truncation that made it longer, or left it alike, only needs
            // the old size set.
            if (it->sizeBefore > it->offset) {
                file.seek(it->offset);
                file.write(it->before);
            } else {
                file.resize(it->sizeBefore);
            }
            continue;
        }
        if (!it->before.isEmpty()) {
            file.seek(it->offset);
            file.write(it->before);
        }
        // The write went past the old end. With 1000 bytes and a write of 200 at 900, the 100
        // replaced bytes are back by now and the file is cut from 1100 to 1000.
        if (it->offset + it->after.size() > it->sizeBefore)
            file.resize(it->sizeBefore);
    }
}

// Then, oldest first, lets each 512-byte sector of each write (and each
// truncation) reach the disk or not.
void replaySome(QFile& file, const std::vector<Change>& changes, std::mt19937_64& random)
{
    std::bernoulli_distribution reached(0.5);
    for (const Change& change : changes) {
        if (change.truncation) {
            if (reached(random))
                file.resize(change.offset);
            continue;
        }
        const qint64 end = change.offset + change.after.size();
        for (qint64 start = change.offset; start < end;) {
            // Sectors are counted from the start of the file, not of the write: 1000 bytes at
            // offset 300 split into [300, 512), [512, 1024) and [1024, 1300), each with its own
            // draw.
            const qint64 stop = std::min(end, (start / kSector + 1) * kSector);
            if (reached(random)) {
                // Lost sectors keep what putBack() left there. A kept one may land beyond the
                // current end, which makes the file longer across the gap.
                file.seek(start);
                file.write(change.after.constData() + (start - change.offset), stop - start);
            }
            start = stop;
        }
    }
}

}  // namespace

PowerCutVfs::PowerCutVfs(PowerCut& power, std::string name)
    : power_(power), name_(std::move(name)), impl_(std::make_unique<Impl>(power))
{
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    impl_->real = real;
    sqlite3_vfs& vfs = impl_->vfs;
    // SQLite looks at the version before it uses xCurrentTimeInt64 (from 2) or the system call
    // functions (from 3). Claiming no more than the default VFS does keeps the forwarding
    // functions from calling members it lacks.
    vfs.iVersion = std::min(real->iVersion, 3);
    // SQLite allocates this many bytes per handle: room for our header and the default VFS's
    // handle behind it.
    vfs.szOsFile = kFileHeader + real->szOsFile;
    vfs.mxPathname = real->mxPathname;
    // Points into name_, which therefore must not change while the VFS is registered.
    vfs.zName = name_.c_str();
    vfs.pAppData = impl_.get();
    vfs.xOpen = vfsOpen;
    vfs.xDelete = vfsDelete;
    vfs.xAccess = vfsAccess;
    vfs.xFullPathname = vfsFullPathname;
    vfs.xDlOpen = vfsDlOpen;
    vfs.xDlError = vfsDlError;
    vfs.xDlSym = vfsDlSym;
    vfs.xDlClose = vfsDlClose;
    vfs.xRandomness = vfsRandomness;
    vfs.xSleep = vfsSleep;
    vfs.xCurrentTime = vfsCurrentTime;
    vfs.xGetLastError = vfsGetLastError;
    vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    vfs.xSetSystemCall = vfsSetSystemCall;
    vfs.xGetSystemCall = vfsGetSystemCall;
    vfs.xNextSystemCall = vfsNextSystemCall;
    // The 0 leaves the default VFS as it is, so only connections that ask for this name go through
    // here.
    sqlite3_vfs_register(&vfs, 0);
    power_.attach(*this);
}

PowerCutVfs::~PowerCutVfs()
{
    // Detached first, so a cut can no longer call into an object being taken apart. Connections
    // opened through this VFS must be closed by now, as their handles point to impl_.
    power_.detach(*this);
    sqlite3_vfs_unregister(&impl_->vfs);
}

void PowerCutVfs::lose(CutMode mode, std::mt19937_64& random)
{
    // The map is sorted by path, so the random draws fall on the files in the same order in each
    // run with the same seed and paths.
    for (auto& [path, record] : impl_->files) {
        if (record->unsynced.empty())
            continue;
        // Opened directly, not through the VFS, so the repairs are neither recorded nor counted.
        // exists() is asked first because opening with ReadWrite would create a missing file.
        QFile file(QString::fromUtf8(path.c_str()));
        // A file that is gone by now was deleted, which counts as durable.
        if (file.exists() && file.open(QIODevice::ReadWrite)) {
            // The torn mode also starts from the last synced state; replaySome() then adds the
            // parts that reached the disk.
            putBack(file, record->unsynced);
            if (mode == CutMode::keepSomeTorn)
                replaySome(file, record->unsynced, random);
        }
        record->unsynced.clear();
    }
}

void PowerCutVfs::forget()
{
    // A handle still open would go on filling a record that the map no longer holds, and the next
    // cut would miss its writes.
    impl_->files.clear();
}

}  // namespace tillora::test
