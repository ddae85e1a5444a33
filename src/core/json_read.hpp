// Strict readers from the generic JSON value into records and argument kinds. A failure is the
// reader's message text, worded as the pages and logs expect ("missing field `x`",
// "invalid type: string \"480\", expected u32", "invalid length 3, expected struct X with 4 elements").
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_write.hpp"

namespace pemo::core::json {

template <class T>
using Read = std::expected<T, std::string>;

// How a value is named in "invalid type: <this>, expected …".
[[nodiscard]] std::string describe_unexpected(const Value& v);
[[nodiscard]] std::string invalid_type(const Value& v, std::string_view expected);

[[nodiscard]] Read<std::string> read_string(const Value& v);
[[nodiscard]] Read<bool> read_bool(const Value& v);
[[nodiscard]] Read<std::uint8_t> read_u8(const Value& v);
[[nodiscard]] Read<std::uint16_t> read_u16(const Value& v);
[[nodiscard]] Read<std::uint32_t> read_u32(const Value& v);
[[nodiscard]] Read<std::uint64_t> read_u64(const Value& v);
[[nodiscard]] Read<std::int8_t> read_i8(const Value& v);
[[nodiscard]] Read<std::int32_t> read_i32(const Value& v);
[[nodiscard]] Read<std::int64_t> read_i64(const Value& v);
[[nodiscard]] Read<float> read_f32(const Value& v);
[[nodiscard]] Read<double> read_f64(const Value& v);
[[nodiscard]] Read<Value> read_any(const Value& v);

// null → absent; anything else through `inner`.
template <class F>
auto read_optional(const Value& v, F inner)
    -> Read<std::optional<typename std::invoke_result_t<F, const Value&>::value_type>> {
  using T = typename std::invoke_result_t<F, const Value&>::value_type;
  if (v.is_null()) return std::optional<T>{};
  auto r = inner(v);
  if (!r) return std::unexpected(std::move(r.error()));
  return std::optional<T>{std::move(*r)};
}

template <class F>
auto read_list(const Value& v, F inner)
    -> Read<std::vector<typename std::invoke_result_t<F, const Value&>::value_type>> {
  using T = typename std::invoke_result_t<F, const Value&>::value_type;
  if (!v.is_array()) return std::unexpected(invalid_type(v, "a sequence"));
  std::vector<T> out;
  out.reserve(v.size());
  for (const auto& item : v) {
    auto r = inner(item);
    if (!r) return std::unexpected(std::move(r.error()));
    out.push_back(std::move(*r));
  }
  return out;
}

// An enumeration given as its spelling, or as a one-member object {"spelling": null}.
// Returns the index of the spelling in `names`.
[[nodiscard]] Read<std::size_t> read_enum(const Value& v, std::span<const std::string_view> names);
// "unknown variant `x`, expected `a` or `b`" and its longer forms.
[[nodiscard]] std::string unknown_variant(std::string_view got, std::span<const std::string_view> names);

// Reads a record given as an object (by key) or as an array (by position, declared order).
// Bind every field in declared order, then call read(). Objects are visited in key order, so the
// first error is the one of the smallest key; members that match no field are ignored.
class RecordReader {
 public:
  enum class Presence : std::uint8_t { required, defaulted, optional_key };

  RecordReader(const Value& v, std::string name);

  // A field that must be present (object) or at its position (array).
  template <class T, class F>
  RecordReader& required(std::string_view key, T& out, F reader) {
    return bind(key, Presence::required, make_apply(out, reader));
  }
  // A field whose absence (missing key, or array too short) leaves `out` at its default.
  template <class T, class F>
  RecordReader& defaulted(std::string_view key, T& out, F reader) {
    return bind(key, Presence::defaulted, make_apply(out, reader));
  }
  // An optional field: a missing key or null leaves it absent; an array must still reach it.
  template <class T, class F>
  RecordReader& optional(std::string_view key, std::optional<T>& out, F reader) {
    return bind(key, Presence::optional_key, [&out, reader](const Value& v) -> Read<void> {
      auto r = read_optional(v, reader);
      if (!r) return std::unexpected(std::move(r.error()));
      out = std::move(*r);
      return {};
    });
  }

  // A field whose reader applies the value itself (a field list's entry, see json_record.hpp).
  RecordReader& field(std::string_view key, Presence presence, std::function<Read<void>(const Value&)> apply) {
    return bind(key, presence, std::move(apply));
  }

  [[nodiscard]] Read<void> read();

 private:
  struct Field {
    std::string_view key;
    Presence presence;
    std::function<Read<void>(const Value&)> apply;
  };
  template <class T, class F>
  static std::function<Read<void>(const Value&)> make_apply(T& out, F reader) {
    return [&out, reader](const Value& v) -> Read<void> {
      auto r = reader(v);
      if (!r) return std::unexpected(std::move(r.error()));
      out = std::move(*r);
      return {};
    };
  }
  RecordReader& bind(std::string_view key, Presence presence, std::function<Read<void>(const Value&)> apply);
  Read<void> read_object();
  Read<void> read_array();

  const Value& value_;
  std::string name_;
  std::vector<Field> fields_;
};

}  // namespace pemo::core::json
