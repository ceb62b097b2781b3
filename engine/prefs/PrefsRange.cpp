/*
 * Reads an int, index, flag or float through Prefs, hands it back when it lies in its range, and
 * otherwise returns a corrected value after passing the key, the stored text and the correction to
 * Report. Report keeps one process-wide record of the last bad text per key, so a game may read
 * every frame without flooding the log. The store itself is not touched.
 */
#include "engine/prefs/PrefsRange.h"

#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace ih {

namespace {

// What was already reported, so that a value read every frame is reported once. Forgotten when another
// store is opened.
struct Reported {
  std::string store;
  std::map<std::string, std::string, std::less<>> valueByKey;
};

// Silent while the stored text equals the last one reported for the key: -5, -6, -5 gives three
// warnings, but -5, 3, -5 gives one, since a good value doesn't come here.
void Report(std::string_view key, const std::string& stored, const std::string& used, const std::string& range) {
  static Reported reported;
  std::string store = Prefs::filePath();
  if (store != reported.store) {
    reported.store = std::move(store);
    reported.valueByKey.clear();
  }
  auto it = reported.valueByKey.find(key);
  if (it != reported.valueByKey.end() && it->second == stored) return;
  if (it == reported.valueByKey.end())
    reported.valueByKey.emplace(std::string(key), stored);
  else
    it->second = stored;
  Log::Warning(Str("Saved value '", key, "' is ", stored, ", outside ", range, "; using ", used));
}

}  // namespace

int PrefsRange::GetInt(std::string_view key, int defaultValue, int lo, int hi) {
  int v = Prefs::GetInt(key, defaultValue);
  // The default passes the same check, so callers should give one inside lo..hi.
  if (v >= lo && v <= hi) return v;
  int used = v < lo ? lo : hi;
  Report(key, std::to_string(v), std::to_string(used), Str(lo, "..", hi));
  return used;
}

int PrefsRange::GetIndex(std::string_view key, int defaultValue, int count) {
  int v = Prefs::GetInt(key, defaultValue);
  if (v >= 0 && (count <= 0 || v < count)) return v;
  std::string range = count > 0 ? Str("0..", count - 1) : std::string("0 and above");
  Report(key, std::to_string(v), "0", range);
  return 0;
}

bool PrefsRange::GetFlag(std::string_view key, bool defaultValue) {
  const int v = Prefs::GetInt(key, defaultValue ? 1 : 0);
  if (v == 0 || v == 1) return v == 1;
  Report(key, std::to_string(v), defaultValue ? "1" : "0", "0 and 1");
  return defaultValue;
}

float PrefsRange::GetFloat(std::string_view key, float defaultValue, float lo, float hi) {
  float v = Prefs::GetFloat(key, defaultValue);
  if (v >= lo && v <= hi) return v;
  float used = v > hi ? hi : lo;  // NaN fails both comparisons and lands on lo
  Report(key, Str(v), Str(used), Str(lo, "..", hi));
  return used;
}

}  // namespace ih
