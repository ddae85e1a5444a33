#include "core/json_parse.hpp"

#include <cstddef>

namespace pemo::core::json {

namespace {

struct Position {
  std::size_t line = 1;
  std::size_t column = 0;
};

Position position_of(std::string_view text, std::size_t offset) {
  Position p;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++p.line;
      p.column = 0;
    } else {
      ++p.column;
    }
  }
  return p;
}

std::string at(std::string_view what, Position p) {
  return std::string(what) + " at line " + std::to_string(p.line) + " column " + std::to_string(p.column);
}

// The offset of the bracket that opens level kMaxDepth + 1, if any (strings skipped).
std::optional<std::size_t> too_deep_at(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"')
      in_string = true;
    else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}

}  // namespace

std::expected<Value, std::string> parse(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected(at("expected value", {1, 1}));
  if (const auto deep = too_deep_at(text)) {
    return std::unexpected(at("recursion limit exceeded", position_of(text, *deep + 1)));
  }
  try {
    return Value::parse(text);
  } catch (const Value::parse_error& e) {
    const auto offset = e.byte == 0 ? 0 : e.byte - 1;
    auto p = position_of(text, offset + 1);
    if (offset >= text.size()) return std::unexpected(at("EOF while parsing a value", p));
    if (text.substr(0, offset).find_first_not_of(" \t\r\n") != std::string_view::npos &&
        std::string_view(e.what()).find("end of input") != std::string_view::npos) {
      return std::unexpected(at("trailing characters", p));
    }
    return std::unexpected(at("invalid JSON", p));
  }
}

}  // namespace pemo::core::json
