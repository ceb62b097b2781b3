/*
 * Derives from ProductDefinitionBase without adding members or overrides.
 */
#pragma once
#include "arcade/base/ProductDefinitionBase.h"

namespace ih {

class ProductDefinition : public ProductDefinitionBase {};

}  // namespace ih
