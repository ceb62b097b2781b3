/*
 * Puts a forwarding layer in front of SQLite's default VFS and makes chosen calls return full-disk
 * or read-only errors for paths under one folder. Open wraps the real file in a File whose method
 * table points here, so later reads, writes and locks come through this layer first. The current
 * fault, the last error and the failure count sit in one global Shim. The fault is looked up on
 * each call, so Set also affects files already open. One FaultyDisk may exist at a time, and
 * connections opened through it must close first.
 */
#include "engine/prefs/testing/FaultyDisk.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/prefs/Prefs.h"

namespace ih::testing {

namespace {

struct Shim {
  sqlite3_vfs vfs{};
  sqlite3_vfs* real = nullptr;
  std::string folder;  // with a trailing slash
  FaultyDisk::Fault fault = FaultyDisk::Fault::None;
  // Zero means no injected error is pending, and GetLastError then asks the real VFS.
  int lastErrno = 0;
  uint64_t failures = 0;
};
Shim* gShim = nullptr;

// A plain prefix test. The folder's trailing slash keeps "/t/ab/x" from matching "/t/a/". SQLite
// passes a null name for temporary files, which therefore never fault.
bool Under(const char* path) {
  return path && std::strncmp(path, gShim->folder.c_str(), gShim->folder.size()) == 0;
}

int Fail(int rc, int sysErrno) {
  gShim->lastErrno = sysErrno;
  ++gShim->failures;
  return rc;
}

// SQLite allocates szOsFile raw bytes per file: this header, then the real VFS's own file object,
// which real() finds just past the end. `base` must stay first because SQLite's pointer is cast
// straight to File.
struct File {
  sqlite3_file base;
  bool faulty;           // lives under the folder
  bool shmMapped;
  // Owned. No constructor or destructor runs on this memory, so Open sets it and Close deletes it;
  // null for other files.
  std::string* shmPath;  // of a main database file
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
File* F(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
const sqlite3_io_methods* M(sqlite3_file* f) { return F(f)->real()->pMethods; }
bool Faulty(sqlite3_file* f, FaultyDisk::Fault fault) { return F(f)->faulty && gShim->fault == fault; }

int Close(sqlite3_file* f) {
  int rc = M(f)->xClose(F(f)->real());
  delete F(f)->shmPath;
  F(f)->shmPath = nullptr;
  return rc;
}
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return M(f)->xRead(F(f)->real(), b, n, o); }
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  if (Faulty(f, FaultyDisk::Fault::Full)) return Fail(SQLITE_FULL, ENOSPC);
  if (Faulty(f, FaultyDisk::Fault::ReadOnly)) return Fail(SQLITE_IOERR_WRITE, EROFS);
  return M(f)->xWrite(F(f)->real(), b, n, o);
}
// Full is not checked here: only Write and the first ShmMap fail for lack of space.
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (Faulty(f, FaultyDisk::Fault::ReadOnly)) return Fail(SQLITE_IOERR_TRUNCATE, EROFS);
  return M(f)->xTruncate(F(f)->real(), size);
}
int Sync(sqlite3_file* f, int flags) { return M(f)->xSync(F(f)->real(), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return M(f)->xFileSize(F(f)->real(), size); }
int Lock(sqlite3_file* f, int l) { return M(f)->xLock(F(f)->real(), l); }
int Unlock(sqlite3_file* f, int l) { return M(f)->xUnlock(F(f)->real(), l); }
int CheckReservedLock(sqlite3_file* f, int* out) { return M(f)->xCheckReservedLock(F(f)->real(), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return M(f)->xFileControl(F(f)->real(), op, arg); }
int SectorSize(sqlite3_file* f) { return M(f)->xSectorSize(F(f)->real()); }
int DeviceCharacteristics(sqlite3_file* f) { return M(f)->xDeviceCharacteristics(F(f)->real()); }
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  // Once a mapping has succeeded, later regions pass through even under a fault, until ShmUnmap
  // resets the flag.
  if (!F(f)->shmMapped && Faulty(f, FaultyDisk::Fault::Full)) return Fail(SQLITE_IOERR_SHMSIZE, ENOSPC);
  // The system's VFS makes the -shm file itself, out of this shim's reach.
  if (!F(f)->shmMapped && Faulty(f, FaultyDisk::Fault::ReadOnly) && F(f)->shmPath &&
      access(F(f)->shmPath->c_str(), F_OK) != 0)
    return Fail(SQLITE_CANTOPEN, EROFS);
  int rc = M(f)->xShmMap(F(f)->real(), page, size, extend, out);
  if (rc == SQLITE_OK) F(f)->shmMapped = true;
  return rc;
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return M(f)->xShmLock(F(f)->real(), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { M(f)->xShmBarrier(F(f)->real()); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  F(f)->shmMapped = false;
  return M(f)->xShmUnmap(F(f)->real(), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return M(f)->xFetch(F(f)->real(), o, n, p); }
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return M(f)->xUnfetch(F(f)->real(), o, p); }

// The leading 3 is the interface version, which tells SQLite that the shared-memory and fetch
// entries are present.
const sqlite3_io_methods kMethods = {3,           Close,     Read,       Write,      Truncate,
                                     Sync,        FileSize,  Lock,       Unlock,     CheckReservedLock,
                                     FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock,
                                     ShmBarrier,  ShmUnmap,  Fetch,      Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = F(f);
  // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the real
  // open has succeeded.
  file->base.pMethods = nullptr;
  file->faulty = Under(name);
  file->shmMapped = false;
  file->shmPath = nullptr;
  if (file->faulty && gShim->fault == FaultyDisk::Fault::ReadOnly && (flags & SQLITE_OPEN_READWRITE)) {
    if (access(name, F_OK) != 0) return Fail(SQLITE_CANTOPEN, EROFS);
    // The open goes ahead read-only and is not counted as a failure. For a main database,
    // READWRITE|CREATE|MAIN_DB (0x106) becomes READONLY|MAIN_DB (0x101).
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    gShim->lastErrno = EROFS;  // as the system says to the first, read-write, try
  }
  int rc = gShim->real->xOpen(gShim->real, name, file->real(), flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  file->base.pMethods = &kMethods;
  if (file->faulty && (flags & SQLITE_OPEN_MAIN_DB)) file->shmPath = new std::string(std::string(name) + "-shm");
  return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  if (Under(name) && gShim->fault == FaultyDisk::Fault::ReadOnly) return Fail(SQLITE_IOERR_DELETE, EROFS);
  return gShim->real->xDelete(gShim->real, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  int rc = gShim->real->xAccess(gShim->real, name, flags, out);
  // The query itself succeeds and just answers "not writable", so the failure count stays as it
  // is.
  if (rc == SQLITE_OK && flags == SQLITE_ACCESS_READWRITE && Under(name) && gShim->fault == FaultyDisk::Fault::ReadOnly)
    *out = 0;
  return rc;
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return gShim->real->xFullPathname(gShim->real, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return gShim->real->xDlOpen(gShim->real, name); }
void DlError(sqlite3_vfs*, int n, char* msg) { gShim->real->xDlError(gShim->real, n, msg); }
void (*DlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return gShim->real->xDlSym(gShim->real, h, sym); }
void DlClose(sqlite3_vfs*, void* h) { gShim->real->xDlClose(gShim->real, h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return gShim->real->xRandomness(gShim->real, n, out); }
int Sleep(sqlite3_vfs*, int us) { return gShim->real->xSleep(gShim->real, us); }
int CurrentTime(sqlite3_vfs*, double* t) { return gShim->real->xCurrentTime(gShim->real, t); }
// An injected errno stays in force until Set clears it, and is returned without touching the
// message buffer.
int GetLastError(sqlite3_vfs*, int n, char* out) {
  if (gShim->lastErrno) return gShim->lastErrno;
  return gShim->real->xGetLastError(gShim->real, n, out);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return gShim->real->xCurrentTimeInt64(gShim->real, t); }

}  // namespace

FaultyDisk::FaultyDisk(const std::filesystem::path& folder) {
  gShim = new Shim;
  // Must be looked up before the shim is registered as default, or the shim would find itself and
  // forward to itself.
  gShim->real = sqlite3_vfs_find(nullptr);
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(folder, ec);
  // SQLite hands over full paths, so the prefix must be absolute and normalized too: "a/../b"
  // under "/w" becomes "/w/b", then "/w/b/". If absolute() fails, the folder is used as given.
  gShim->folder = (ec ? folder : abs).lexically_normal().string();
  if (!gShim->folder.ends_with('/')) gShim->folder += '/';
  sqlite3_vfs& v = gShim->vfs;
  v.iVersion = 2;
  // Room for both halves of each file: the File header and the real VFS's object behind it.
  v.szOsFile = static_cast<int>(sizeof(File)) + gShim->real->szOsFile;
  v.mxPathname = gShim->real->mxPathname;
  v.zName = "ih-faulty-disk";
  v.xOpen = Open;
  v.xDelete = Delete;
  v.xAccess = Access;
  v.xFullPathname = FullPathname;
  v.xDlOpen = DlOpen;
  v.xDlError = DlError;
  v.xDlSym = DlSym;
  v.xDlClose = DlClose;
  v.xRandomness = Randomness;
  v.xSleep = Sleep;
  v.xCurrentTime = CurrentTime;
  v.xGetLastError = GetLastError;
  v.xCurrentTimeInt64 = CurrentTimeInt64;
  sqlite3_vfs_register(&v, 1);
}

FaultyDisk::~FaultyDisk() {
  // The store's connection may have been made through this disk; it must not outlive it.
  Prefs::Close();
  // The shim leaves SQLite's list before it is freed, and the real VFS becomes the default again
  // for later opens.
  sqlite3_vfs_unregister(&gShim->vfs);
  sqlite3_vfs_register(gShim->real, 1);
  delete gShim;
  gShim = nullptr;
}

// The failure count is kept, so it adds up over successive faults; compare it before and after to
// measure one.
void FaultyDisk::Set(Fault fault) {
  gShim->fault = fault;
  gShim->lastErrno = 0;
}

uint64_t FaultyDisk::failures() const { return gShim->failures; }

}  // namespace ih::testing
