#include "updater/positioned_json.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/unicode.hpp"

namespace pemo::updater {

namespace {

using Result = std::expected<JsonNode, std::string>;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<std::uint32_t> hex_value(std::string_view four) {
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(four.data(), four.data() + four.size(), v, 16);
  if (ec != std::errc{} || end != four.data() + four.size() || four.size() != 4) return std::nullopt;
  return v;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  Result document() {
    auto node = value(0);
    if (!node) return node;
    skip_space();
    if (pos_ < text_.size()) return fail_here("trailing characters");
    return node;
  }

 private:
  std::unexpected<std::string> fail_at(std::string_view message, std::size_t offset) const {
    return std::unexpected(at_offset(message, text_, offset));
  }
  // The offending byte is the one at pos_; at the end of the text, the end itself.
  std::unexpected<std::string> fail_here(std::string_view message) const {
    return fail_at(message, pos_ < text_.size() ? pos_ + 1 : text_.size());
  }

  void skip_space() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

  Result value(int depth) {
    skip_space();
    if (at_end()) return fail_here("EOF while parsing a value");
    switch (peek()) {
      case 'n':
        return literal("null", core::json::Value(nullptr));
      case 't':
        return literal("true", core::json::Value(true));
      case 'f':
        return literal("false", core::json::Value(false));
      case '"': {
        auto s = string();
        if (!s) return std::unexpected(std::move(s.error()));
        return JsonNode{core::json::Value(std::move(*s)), {}, {}, pos_};
      }
      case '[':
        return array(depth + 1);
      case '{':
        return object(depth + 1);
      default:
        if (peek() == '-' || is_digit(peek())) return number();
        return fail_here("expected value");
    }
  }

  Result literal(std::string_view word, core::json::Value v) {
    for (const char c : word) {
      if (at_end()) return fail_here("EOF while parsing a value");
      if (peek() != c) return fail_here("expected ident");
      ++pos_;
    }
    return JsonNode{std::move(v), {}, {}, pos_};
  }

  Result number() {
    const std::size_t start = pos_;
    if (peek() == '-') ++pos_;
    if (at_end() || !is_digit(peek())) return fail_here("invalid number");
    if (peek() == '0') {
      ++pos_;
      if (!at_end() && is_digit(peek())) return fail_here("invalid number");
    }
    while (!at_end() && is_digit(peek())) ++pos_;
    bool integral = true;
    if (!at_end() && peek() == '.') {
      integral = false;
      ++pos_;
      if (at_end() || !is_digit(peek())) return fail_here("invalid number");
      while (!at_end() && is_digit(peek())) ++pos_;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      integral = false;
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
      if (at_end() || !is_digit(peek())) return fail_here("invalid number");
      while (!at_end() && is_digit(peek())) ++pos_;
    }
    const auto lexeme = text_.substr(start, pos_ - start);
    const char* first = lexeme.data();
    const char* last = lexeme.data() + lexeme.size();
    if (integral && lexeme.front() != '-') {
      std::uint64_t u = 0;
      if (std::from_chars(first, last, u).ec == std::errc{}) return JsonNode{core::json::Value(u), {}, {}, pos_};
    } else if (integral) {
      std::int64_t i = 0;
      if (std::from_chars(first, last, i).ec == std::errc{}) return JsonNode{core::json::Value(i), {}, {}, pos_};
    }
    double d = 0;
    const auto [end, ec] = std::from_chars(first, last, d);
    if (ec != std::errc{} || !std::isfinite(d)) return fail_at("number out of range", pos_);
    return JsonNode{core::json::Value(d), {}, {}, pos_};
  }

  std::expected<std::string, std::string> string() {
    ++pos_;  // opening quote
    std::string out;
    for (;;) {
      if (at_end()) return fail_here("EOF while parsing a string");
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (static_cast<unsigned char>(c) < 0x20U) {
        return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
      }
      if (c != '\\') {
        out.push_back(c);
        ++pos_;
        continue;
      }
      ++pos_;
      if (at_end()) return fail_here("EOF while parsing a string");
      if (auto escaped = escape(out); !escaped) return std::unexpected(std::move(escaped.error()));
    }
  }

  // The escape after a backslash; pos_ is on its letter.
  std::expected<void, std::string> escape(std::string& out) {
    const char letter = text_[pos_++];
    switch (letter) {
      case '"':
        out.push_back('"');
        return {};
      case '\\':
        out.push_back('\\');
        return {};
      case '/':
        out.push_back('/');
        return {};
      case 'b':
        out.push_back('\b');
        return {};
      case 'f':
        out.push_back('\f');
        return {};
      case 'n':
        out.push_back('\n');
        return {};
      case 'r':
        out.push_back('\r');
        return {};
      case 't':
        out.push_back('\t');
        return {};
      case 'u':
        break;
      default:
        --pos_;
        return fail_here("invalid escape");
    }
    auto unit = hex_unit();
    if (!unit) return std::unexpected(std::move(unit.error()));
    char32_t cp = *unit;
    if (cp >= 0xDC00U && cp <= 0xDFFFU) return fail_at("lone trailing surrogate in hex escape", pos_);
    if (cp >= 0xD800U && cp <= 0xDBFFU) {
      if (text_.substr(pos_, 2) != "\\u") return fail_here("unexpected end of hex escape");
      pos_ += 2;
      auto low = hex_unit();
      if (!low) return std::unexpected(std::move(low.error()));
      if (*low < 0xDC00U || *low > 0xDFFFU) return fail_at("lone leading surrogate in hex escape", pos_);
      cp = 0x10000U + ((cp - 0xD800U) << 10U) + (*low - 0xDC00U);
    }
    core::unicode::append_utf8(out, cp);
    return {};
  }

  std::expected<char32_t, std::string> hex_unit() {
    if (pos_ + 4 > text_.size()) {
      pos_ = text_.size();
      return fail_here("EOF while parsing a string");
    }
    const auto v = hex_value(text_.substr(pos_, 4));
    if (!v) return fail_here("invalid escape");
    pos_ += 4;
    return static_cast<char32_t>(*v);
  }

  Result array(int depth) {
    if (depth > kMaxJsonDepth) return fail_here("recursion limit exceeded");
    ++pos_;
    JsonNode node{core::json::Value::array(), {}, {}, 0};
    skip_space();
    if (!at_end() && peek() == ']') return close(node);
    for (;;) {
      auto item = value(depth);
      if (!item) return item;
      node.items.push_back(std::move(*item));
      skip_space();
      if (at_end()) return fail_here("EOF while parsing a list");
      if (peek() == ']') return close(node);
      if (peek() != ',') return fail_here("expected `,` or `]`");
      ++pos_;
      skip_space();
      if (!at_end() && peek() == ']') return fail_here("trailing comma");
    }
  }

  Result object(int depth) {
    if (depth > kMaxJsonDepth) return fail_here("recursion limit exceeded");
    ++pos_;
    JsonNode node{core::json::Value::object(), {}, {}, 0};
    skip_space();
    if (!at_end() && peek() == '}') return close(node);
    for (;;) {
      if (at_end()) return fail_here("EOF while parsing an object");
      if (peek() != '"') return fail_here("key must be a string");
      auto key = string();
      if (!key) return std::unexpected(std::move(key.error()));
      const std::size_t key_end = pos_;
      skip_space();
      if (at_end()) return fail_here("EOF while parsing an object");
      if (peek() != ':') return fail_here("expected `:`");
      ++pos_;
      auto member = value(depth);
      if (!member) return member;
      node.members.push_back(JsonMember{std::move(*key), key_end, std::move(*member)});
      skip_space();
      if (at_end()) return fail_here("EOF while parsing an object");
      if (peek() == '}') return close(node);
      if (peek() != ',') return fail_here("expected `,` or `}`");
      ++pos_;
      skip_space();
      if (!at_end() && peek() == '}') return fail_here("trailing comma");
    }
  }

  Result close(JsonNode& node) {
    ++pos_;
    node.end = pos_;
    return std::move(node);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string at_offset(std::string_view message, std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  std::size_t column = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return std::string(message) + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

std::expected<JsonNode, std::string> parse_positioned_json(std::string_view text) { return Parser(text).document(); }

}  // namespace pemo::updater
