#pragma once
// A disk under one folder that fails for SQLite the way a real one does, for tests that cannot mount
// a read-only or a full file system. While alive it is SQLite's default VFS: files outside the folder
// (and everything while no fault is set) go straight to the system's.
//
// - ReadOnly: as a read-only mount. Files open read-only, new files cannot be made, writes and
//   deletes fail with EROFS.
// - Full: as a full disk. Writes fail with ENOSPC, and so does the first mapping of the WAL index of
//   a connection (SQLite grows the -shm file then).
#include <cstdint>
#include <filesystem>
#include <string>

namespace ih::testing {

class FaultyDisk {
 public:
  enum class Fault { None, ReadOnly, Full };
  explicit FaultyDisk(const std::filesystem::path& folder);
  ~FaultyDisk();
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

  void Set(Fault fault);
  // Operations that failed because of the fault (writes, opens, maps, deletes).
  uint64_t failures() const;
};

}  // namespace ih::testing
