/*
 * Derives from ProductCapacityCanvasBase without adding members or overrides.
 */
#pragma once
#include "arcade/base/ProductCapacityCanvasBase.h"

namespace ih {

class ProductCapacityCanvas : public ProductCapacityCanvasBase {};

}  // namespace ih
