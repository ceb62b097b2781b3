#pragma once

namespace ih {

// The slot an item goes into. Stored as its number in saved records.
enum class VehicleSlotType : int {
  None = -1,
  Body = 0,
  Wheel = 1,
  Bullbar = 2,
  Boost = 3,
  Sides = 4,
  Rear = 5,
  Top = 6,
  Skill1 = 7,
  Skill2 = 8,
};

}  // namespace ih
