#pragma once
// JSON as the game reads and writes it: objects keep their field order, so saved records come out
// exactly as declared.
#include <nlohmann/json.hpp>

#include "engine/reflect/JsonFwd.h"

