/*
 * Derives from ProductAllocaterBase without adding members or overrides.
 */
#pragma once
#include "arcade/base/ProductAllocaterBase.h"

namespace ih {

class ProductAllocater : public ProductAllocaterBase {};

}  // namespace ih
