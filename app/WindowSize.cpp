/*
 * Keeps the window's two sides as separate integer preferences, with one range check shared by
 * reading and writing. Loading accepts the pair only as a whole, and saving refuses a bad size
 * before it touches either key.
 */
#include "app/WindowSize.h"

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace ih {

namespace {
bool Usable(int side) { return side >= kMinWindowSide && side <= kMaxWindowSide; }
}  // namespace

std::optional<Vector2Int> LoadWindowSize() {
  const bool hasWidth = Prefs::HasKey(kWindowWidthKey), hasHeight = Prefs::HasKey(kWindowHeightKey);
  // Neither key is present when nothing was ever saved, so this returns without the warning that a
  // half-stored pair gets.
  if (!hasWidth && !hasHeight) return std::nullopt;
  // A key stored as another kind reads as the default (the store warns about that itself).
  const int w = Prefs::GetInt(kWindowWidthKey, 0), h = Prefs::GetInt(kWindowHeightKey, 0);
  if (hasWidth && hasHeight && Usable(w) && Usable(h)) return Vector2Int{w, h};
  Log::Warning(Str("the remembered window size (", kWindowWidthKey, " ", hasWidth ? Str(w) : "missing", ", ",
                   kWindowHeightKey, " ", hasHeight ? Str(h) : "missing", ") is not a size from ", kMinWindowSide,
                   " to ", kMaxWindowSide, "; the default window opens"));
  return std::nullopt;
}

void SaveWindowSize(Vector2Int size) {
  if (!Usable(size.x) || !Usable(size.y)) return;
  // A missing key reads as 0, which no usable side equals, so it gets written; an unchanged side
  // does not.
  if (Prefs::GetInt(kWindowWidthKey, 0) != size.x) Prefs::SetInt(kWindowWidthKey, size.x);
  if (Prefs::GetInt(kWindowHeightKey, 0) != size.y) Prefs::SetInt(kWindowHeightKey, size.y);
}

}  // namespace ih
