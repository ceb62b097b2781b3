#pragma once
// The window's size as the player left it, kept in the preferences store between runs. `--window`
// overrides it and is not remembered; a screenshot run neither reads nor writes it.
#include <optional>

#include "engine/math/Vector.h"

namespace ih {

constexpr const char* kWindowWidthKey = "WindowWidth";
constexpr const char* kWindowHeightKey = "WindowHeight";
// The sizes --window accepts; anything else in the store is not a size this game wrote.
constexpr int kMinWindowSide = 64, kMaxWindowSide = 16384;

// The remembered size in the desktop's units, or nothing (never saved, or not a size: warned about and
// treated as missing, so the default window opens and the next save replaces it).
std::optional<Vector2Int> LoadWindowSize();
// Remembers `size`; a size outside the range above is not stored.
void SaveWindowSize(Vector2Int size);

}  // namespace ih
