#include "engine/reflect/JsonText.h"

#include <vector>

#include "engine/reflect/Json.h"

namespace ih {

namespace {

std::string Where(std::string_view text, size_t at) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

// One pass over the text before the parser sees it: the parser's own recursion and allocation are what
// the limits protect. Syntax is left to the parser; this only has to find strings and comments.
bool CheckLimits(std::string_view text, std::string& error, bool comments) {
  struct Open {
    bool list;
    size_t entries;  // commas seen so far in a list
  };
  std::vector<Open> open;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < n && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      continue;
    }
    if (comments && c == '/' && i + 1 < n && (text[i + 1] == '/' || text[i + 1] == '*')) {
      if (text[i + 1] == '/') {
        while (i < n && text[i] != '\n') ++i;
      } else {
        size_t end = text.find("*/", i + 2);
        i = end == std::string_view::npos ? n : end + 1;
      }
      continue;
    }
    if (c == '[' || c == '{') {
      if (open.size() >= static_cast<size_t>(JsonLimits::kMaxDepth)) {
        error = Where(text, i) + "nested more than " + std::to_string(JsonLimits::kMaxDepth) + " levels deep";
        return false;
      }
      open.push_back({c == '[', 0});
    } else if (c == ']' || c == '}') {
      if (!open.empty()) open.pop_back();
    } else if (c == ',' && !open.empty() && open.back().list) {
      if (++open.back().entries >= JsonLimits::kMaxListLength) {
        error = Where(text, i) + "a list of more than " + std::to_string(JsonLimits::kMaxListLength) + " entries";
        return false;
      }
    }
  }
  return true;
}

}  // namespace

bool ParseJsonText(std::string_view text, Json& out, std::string& error, bool comments) {
  if (!CheckLimits(text, error, comments)) return false;
  try {
    out = Json::parse(text.begin(), text.end(), nullptr, true, comments);
  } catch (const Json::exception& e) {  // a syntax error, or a number too large for a double
    error = std::string("not valid JSON: ") + e.what();
    return false;
  }
  return true;
}

}  // namespace ih
