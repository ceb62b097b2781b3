#pragma once
// A building that runs workers and customers: the places, managers and pads below it belong to it.
#include "arcade/base/BuildingBase.h"

namespace ih {

class ShopBase : public BuildingBase {};

}  // namespace ih
