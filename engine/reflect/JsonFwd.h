#pragma once
// The JSON type by declaration only, for headers that pass JSON values around without reading them.
#include <nlohmann/json_fwd.hpp>

namespace ih {
using Json = nlohmann::ordered_json;
}
