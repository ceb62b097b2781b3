#pragma once

namespace ih {

// The tabs of the customisation screen, in tab order: bodies, then the slots of the Equipment and
// Utility groups. Stored as its number in scene data.
enum class CustomVehicleCategoryType : int {
  Cars = 0,
  Equipment = 1,
  Utility = 2,
};

}  // namespace ih
