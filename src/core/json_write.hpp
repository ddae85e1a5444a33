// The one JSON writer for records that cross a boundary: keys in the order they are written,
// numbers in their shortest exact form (a float at its own width), non-finite as null,
// compact for commands and events, two-space pretty for files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace pemo::core::json {

using Value = nlohmann::json;  // generic value: objects sorted by key, last duplicate wins

enum class Style : std::uint8_t { compact, pretty };

class Writer {
 public:
  explicit Writer(Style style = Style::compact);

  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  Writer& key(std::string_view name);

  Writer& null();
  Writer& boolean(bool v);
  Writer& string(std::string_view v);
  Writer& u64(std::uint64_t v);
  Writer& i64(std::int64_t v);
  Writer& f32(float v);
  Writer& f64(double v);
  Writer& value(const Value& v);  // a generic value, written member by member

  template <class T>
  Writer& optional(const std::optional<T>& v, Writer& (Writer::*write)(T)) {
    return v ? (this->*write)(*v) : null();
  }
  Writer& optional_string(const std::optional<std::string>& v) { return v ? string(*v) : null(); }

  [[nodiscard]] std::string take();
  [[nodiscard]] const std::string& text() const { return out_; }

 private:
  void before_value();
  void newline_indent();

  Style style_;
  std::string out_;
  struct Frame {
    bool empty = true;
  };
  std::vector<Frame> stack_;
  bool after_key_ = false;
};

// Shortest decimal text that reads back to the same value at the given width,
// "1.0" for integral values, exponents as in "1e21" and "1.5e-7".
[[nodiscard]] std::string format_f32(float v);
[[nodiscard]] std::string format_f64(double v);

// A JSON string literal (quotes included): escapes only '"', '\\' and control characters;
// invalid UTF-8 is replaced by U+FFFD.
void append_quoted(std::string& out, std::string_view text);

[[nodiscard]] std::string to_compact(const Value& v);
[[nodiscard]] std::string to_pretty(const Value& v);

}  // namespace pemo::core::json
