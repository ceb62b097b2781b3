#pragma once
// Player preferences: a typed key-value store kept in <data dir>/prefs.sqlite3.
//
// The whole table lives in memory; reads never touch the disk and never create keys. Writes are
// visible at once and reach SQLite in one transaction at the end of the frame in which they
// happened (or at once when no world runs); pause, quit and scene loads also checkpoint the WAL.
// The store is process-wide and outlives worlds. It never takes the game down, and it never loses a
// save without saying so:
// - a file that cannot be written (read-only file, folder or disk, a full disk, a format SQLite will
//   only read) is still loaded; changes stay in memory, `savingProblem()` says why, and saving is
//   tried again at later commits;
// - a file SQLite cannot read as a store, or that fails its integrity check, is moved aside and a
//   fresh store starts; one with objects the game never makes (triggers, views, other tables or
//   indexes) is moved aside too, and its values are carried into the fresh store unexecuted;
// - a file the user may not read is left alone and the game runs from defaults in memory;
// - a row that does not hold a usable value is skipped with a warning naming its key;
// - one process at a time writes a data directory: the store holds an flock on <dir>/prefs.lock,
//   and a store opened while another process holds it only reads.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

struct sqlite3;

namespace ih {

class Prefs {
 public:
  // A read of a missing key, or of a key stored with another type, gives the default. The second case
  // is logged (once per key until it is written again); nothing is written by a read.
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  // False (out untouched) when the key is missing or holds no string.
  static bool TryGetString(std::string_view key, std::string& out);
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);  // NaN is refused (SQLite would store NULL)
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Commits pending writes and checkpoints now.
  static void Save();

  // Records kept as JSON text. A stored text that does not fit T reads as missing (with a warning).
  template <typename T>
  static bool GetRecord(std::string_view key, T& out);
  template <typename T>
  static void SetRecord(std::string_view key, const T& value) {
    SetString(key, ToJson(value));
  }

  // Closes the current store (committing it) and opens <dir>/prefs.sqlite3. False when changes will
  // not reach the file (see savingProblem(); the error is logged).
  static bool Open(const std::string& dir);
  // Commits, checkpoints and closes; the next use opens the data directory's store again.
  static void Close();

  // Empty while changes reach the file. Otherwise a sentence the game can show the player, e.g.
  // "Progress will not be saved: the disk is full." It changes as saving fails and recovers.
  static const std::string& savingProblem();
  // True when another running process holds the data directory's lock: this store only reads.
  static bool heldByAnotherProcess();

  // ---- diagnostics
  static bool isOpen();
  static std::string filePath();     // empty while closed or when nothing was read from a file
  static bool hasPendingWrites();
  static uint64_t commitCount();     // transactions that reached SQLite since the store opened
  static sqlite3* nativeHandle();    // null while closed or without a writable connection
};

template <typename T>
bool Prefs::GetRecord(std::string_view key, T& out) {
  std::string text;
  if (!TryGetString(key, text)) return false;
  std::string error;
  if (FromJson(text, out, &error)) return true;
  Log::Warning(Str("Stored preference '", key, "' is not a valid record, ignoring it: ", error));
  return false;
}

}  // namespace ih
