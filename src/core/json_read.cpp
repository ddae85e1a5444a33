#include "core/json_read.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "core/unicode.hpp"

namespace pemo::core::json {

namespace {

// A text as a debug literal: quoted, with quotes, backslashes and control characters escaped.
std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = unicode::decode_next(text, pos);
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (cp < 0x20U || cp == 0x7FU) {
          static constexpr std::string_view kHex = "0123456789abcdef";
          out += "\\u{";
          if (cp >= 0x10U) out.push_back(kHex[cp >> 4U]);
          out.push_back(kHex[cp & 0xFU]);
          out += "}";
        } else {
          unicode::append_utf8(out, cp);
        }
    }
  }
  out += "\"";
  return out;
}

std::string invalid_value_integer(const Value& v, std::string_view expected) {
  const std::string shown =
      v.is_number_unsigned() ? std::to_string(v.get<std::uint64_t>()) : std::to_string(v.get<std::int64_t>());
  return "invalid value: integer `" + shown + "`, expected " + std::string(expected);
}

template <class T>
Read<T> read_integer(const Value& v, std::string_view expected) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return std::unexpected(invalid_value_integer(v, expected));
    }
    return static_cast<T>(n);
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (n < 0 || static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        return std::unexpected(invalid_value_integer(v, expected));
      }
    } else {
      if (n < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          n > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
        return std::unexpected(invalid_value_integer(v, expected));
      }
    }
    return static_cast<T>(n);
  }
  return std::unexpected(invalid_type(v, expected));
}

}  // namespace

std::string describe_unexpected(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null:
      return "null";
    case Value::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Value::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Value::value_t::number_integer:
      return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Value::value_t::number_float:
      return "floating point `" + format_f64(v.get<double>()) + "`";
    case Value::value_t::string:
      return "string " + debug_quoted(v.get_ref<const std::string&>());
    case Value::value_t::array:
      return "sequence";
    case Value::value_t::object:
      return "map";
    default:
      return "unit value";
  }
}

std::string invalid_type(const Value& v, std::string_view expected) {
  return "invalid type: " + describe_unexpected(v) + ", expected " + std::string(expected);
}

Read<std::string> read_string(const Value& v) {
  if (!v.is_string()) return std::unexpected(invalid_type(v, "a string"));
  return v.get<std::string>();
}

Read<bool> read_bool(const Value& v) {
  if (!v.is_boolean()) return std::unexpected(invalid_type(v, "a boolean"));
  return v.get<bool>();
}

Read<std::uint8_t> read_u8(const Value& v) { return read_integer<std::uint8_t>(v, "u8"); }
Read<std::uint16_t> read_u16(const Value& v) { return read_integer<std::uint16_t>(v, "u16"); }
Read<std::uint32_t> read_u32(const Value& v) { return read_integer<std::uint32_t>(v, "u32"); }
Read<std::uint64_t> read_u64(const Value& v) { return read_integer<std::uint64_t>(v, "u64"); }
Read<std::int8_t> read_i8(const Value& v) { return read_integer<std::int8_t>(v, "i8"); }
Read<std::int32_t> read_i32(const Value& v) { return read_integer<std::int32_t>(v, "i32"); }
Read<std::int64_t> read_i64(const Value& v) { return read_integer<std::int64_t>(v, "i64"); }

Read<float> read_f32(const Value& v) {
  if (!v.is_number()) return std::unexpected(invalid_type(v, "f32"));
  return static_cast<float>(v.get<double>());
}

Read<double> read_f64(const Value& v) {
  if (!v.is_number()) return std::unexpected(invalid_type(v, "f64"));
  return v.get<double>();
}

Read<Value> read_any(const Value& v) { return v; }

std::string unknown_variant(std::string_view got, std::span<const std::string_view> names) {
  std::string out = "unknown variant `" + std::string(got) + "`, ";
  if (names.empty()) return out + "there are no variants";
  if (names.size() == 1) return out + "expected `" + std::string(names[0]) + "`";
  if (names.size() == 2) {
    return out + "expected `" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  }
  out += "expected one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += "`" + std::string(names[i]) + "`";
  }
  return out;
}

Read<std::size_t> read_enum(const Value& v, std::span<const std::string_view> names) {
  std::string spelling;
  if (v.is_string()) {
    spelling = v.get<std::string>();
  } else if (v.is_object()) {
    if (v.size() != 1) return std::unexpected(std::string("invalid value: map, expected map with a single key"));
    const auto it = v.begin();
    spelling = it.key();
    if (!it.value().is_null()) {
      return std::unexpected(invalid_type(it.value(), "unit variant"));
    }
  } else {
    return std::unexpected(invalid_type(v, "string or map"));
  }
  const auto found = std::find(names.begin(), names.end(), spelling);
  if (found == names.end()) return std::unexpected(unknown_variant(spelling, names));
  return static_cast<std::size_t>(found - names.begin());
}

RecordReader::RecordReader(const Value& v, std::string name) : value_(v), name_(std::move(name)) {}

RecordReader& RecordReader::bind(std::string_view key, Presence presence,
                                 std::function<Read<void>(const Value&)> apply) {
  fields_.push_back({key, presence, std::move(apply)});
  return *this;
}

Read<void> RecordReader::read() {
  if (value_.is_object()) return read_object();
  if (value_.is_array()) return read_array();
  return std::unexpected(invalid_type(value_, "struct " + name_));
}

Read<void> RecordReader::read_object() {
  std::vector<bool> seen(fields_.size(), false);
  for (const auto& [key, member] : value_.items()) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].key != key) continue;
      if (auto r = fields_[i].apply(member); !r) return r;
      seen[i] = true;
      break;
    }
  }
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (!seen[i] && fields_[i].presence == Presence::required) {
      return std::unexpected("missing field `" + std::string(fields_[i].key) + "`");
    }
  }
  return {};
}

Read<void> RecordReader::read_array() {
  const std::size_t n = value_.size();
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (i >= n) {
      if (fields_[i].presence == Presence::defaulted) continue;
      return std::unexpected("invalid length " + std::to_string(i) + ", expected struct " + name_ + " with " +
                             std::to_string(fields_.size()) + (fields_.size() == 1 ? " element" : " elements"));
    }
    if (auto r = fields_[i].apply(value_[i]); !r) return r;
  }
  if (n > fields_.size()) {
    return std::unexpected("invalid length " + std::to_string(n) + ", expected fewer elements in array");
  }
  return {};
}

}  // namespace pemo::core::json
