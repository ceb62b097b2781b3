#pragma once
// Saved numbers that the game uses as money, counts and list indices, read with their sane range.
//
// A value outside the range (a hand-edited file, a save from another version of the catalogue, an
// overflow written by an older build) is corrected where it is read and a warning names the key and
// the stored value, once per key and value while the store stays open. The store is left as it is:
// reads never write, and the next write of the key replaces the bad value.
#include <string_view>

namespace ih {

class PrefsRange {
 public:
  // The stored int (or `defaultValue` when missing), clamped to lo..hi.
  static int GetInt(std::string_view key, int defaultValue, int lo, int hi);
  // An index into a list of `count` entries: a stored index outside the list reads as the first entry
  // (0). With an empty list only negative indices are corrected.
  static int GetIndex(std::string_view key, int defaultValue, int count);
  // A switch stored as 1 or 0; any other number reads as `defaultValue`, since a switch has no nearest end.
  static bool GetFlag(std::string_view key, bool defaultValue);
  // The stored float clamped to lo..hi; a value that is not a number reads as lo.
  static float GetFloat(std::string_view key, float defaultValue, float lo, float hi);
};

}  // namespace ih
