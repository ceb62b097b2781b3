#pragma once
// Parsing JSON text from files and saved values, with limits no real file comes near, so that hostile or
// broken text gives an error instead of a stack overflow or a runaway allocation.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/reflect/JsonFwd.h"

namespace ih {

struct JsonLimits {
  // Objects and lists inside each other. The deepest shipped file nests 16 levels.
  static constexpr int kMaxDepth = 256;
  // Entries of one list. The longest shipped list has 24.
  static constexpr size_t kMaxListLength = 10000;
};

// Parses `text` into `out`. False on a syntax error or a broken limit, with `error` saying what and
// where ("line 3, column 7: ..."). `comments` allows // and /* */ comments (designer files).
bool ParseJsonText(std::string_view text, Json& out, std::string& error, bool comments = false);

}  // namespace ih
