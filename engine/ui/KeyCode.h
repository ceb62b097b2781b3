#pragma once
// Keys the game reads. Headless code includes this too, so nothing here knows about SDL.
#include <cstdint>
#include <iterator>
#include <string_view>

namespace ih {

enum class KeyCode : uint16_t {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Space, Escape, Return, Tab, Backspace,
  LeftShift, RightShift, LeftControl, RightControl,
  F11,  // added last: key codes are stored as numbers in data
  Count
};

namespace KeyCodes {
constexpr std::string_view kNames[] = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8",
    "Alpha9", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "Space", "Escape", "Return", "Tab", "Backspace",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "F11"};
static_assert(std::size(kNames) == static_cast<size_t>(KeyCode::Count));

constexpr std::string_view Name(KeyCode k) {
  size_t i = static_cast<size_t>(k);
  return i < std::size(kNames) ? kNames[i] : std::string_view("None");
}
// KeyCode::None for an unknown name.
constexpr KeyCode FromName(std::string_view name) {
  for (size_t i = 1; i < std::size(kNames); ++i)
    if (kNames[i] == name) return static_cast<KeyCode>(i);
  return KeyCode::None;
}
}  // namespace KeyCodes

}  // namespace ih
