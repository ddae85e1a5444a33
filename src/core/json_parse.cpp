#include "core/json_parse.hpp"

#include <cstddef>
#include <optional>
#include <type_traits>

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

// The library's tree builder with its failures kept instead of thrown, so that every kind of
// failure (bad syntax, a number too large for a double) reaches the caller as a message.
class TreeBuilder : public nlohmann::detail::json_sax_dom_parser<Value> {
 public:
  struct Failure {
    std::size_t byte = 0;
    bool out_of_range = false;
    std::string what;
  };

  explicit TreeBuilder(Value& into) : json_sax_dom_parser(into, false) {}

  template <class Exception>
  bool parse_error(std::size_t byte, const std::string& /*token*/, const Exception& error) {
    failure = Failure{byte, std::is_same_v<Exception, Value::out_of_range>, error.what()};
    return false;
  }

  std::optional<Failure> failure;
};

std::string describe_failure(std::string_view text, const TreeBuilder::Failure& failure) {
  const auto offset = failure.byte == 0 ? 0 : failure.byte - 1;
  const auto p = position_of(text, offset + 1);
  if (failure.out_of_range) return at("number out of range", p);
  if (offset >= text.size()) return at("EOF while parsing a value", p);
  if (text.substr(0, offset).find_first_not_of(" \t\r\n") != std::string_view::npos &&
      failure.what.find("end of input") != std::string::npos) {
    return at("trailing characters", p);
  }
  return at("invalid JSON", p);
}

}  // namespace

std::expected<Value, std::string> parse(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected(at("expected value", {1, 1}));
  if (const auto deep = too_deep_at(text)) {
    return std::unexpected(at("recursion limit exceeded", position_of(text, *deep + 1)));
  }
  Value root;
  TreeBuilder builder(root);
  (void)Value::sax_parse(text, &builder);
  if (builder.failure) return std::unexpected(describe_failure(text, *builder.failure));
  return root;
}

}  // namespace pemo::core::json
