#include "core/json_write.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "core/unicode.hpp"

namespace pemo::core::json {

namespace {

// Splits the shortest round-trip text of `v` into its digits and decimal exponent, then lays
// it out the way JSON writers of the ryu family do: plain notation for moderate exponents,
// otherwise "d.ddde±x" with no plus sign and no leading zeros in the exponent.
template <class F>
std::string format_float(F v, int max_plain_digits) {
  if (!std::isfinite(v)) return "null";
  if (v == F(0)) return std::signbit(v) ? "-0.0" : "0.0";
  std::array<char, 64> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific);
  std::string sci(buf.data(), res.ptr);
  std::string out;
  if (sci.front() == '-') {
    out.push_back('-');
    sci.erase(0, 1);
  }
  const auto e_pos = sci.find('e');
  std::string digits = sci.substr(0, e_pos);
  if (digits.size() > 1) digits.erase(1, 1);  // drop the decimal point
  const int exp10 = std::stoi(sci.substr(e_pos + 1));
  const int length = static_cast<int>(digits.size());
  const int kk = exp10 + 1;  // 10^(kk-1) <= |v| < 10^kk
  const int k = kk - length;
  if (k >= 0 && kk <= max_plain_digits) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= max_plain_digits) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits.substr(0, 1);
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

constexpr std::string_view kHex = "0123456789abcdef";

}  // namespace

std::string format_f32(float v) { return format_float(v, 13); }
std::string format_f64(double v) { return format_float(v, 16); }

void append_quoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (std::size_t pos = 0; pos < text.size();) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b >= 0x80U) {
      unicode::append_utf8(out, unicode::decode_next(text, pos));
      continue;
    }
    ++pos;
    switch (b) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (b < 0x20U) {
          out += "\\u00";
          out.push_back(kHex[b >> 4U]);
          out.push_back(kHex[b & 0xFU]);
        } else {
          out.push_back(static_cast<char>(b));
        }
    }
  }
  out.push_back('"');
}

Writer::Writer(Style style) : style_(style) { out_.reserve(128); }

void Writer::newline_indent() {
  out_.push_back('\n');
  out_.append(stack_.size() * 2, ' ');
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (stack_.empty()) return;
  Frame& top = stack_.back();
  if (!top.empty) out_.push_back(',');
  top.empty = false;
  if (style_ == Style::pretty) newline_indent();
}

Writer& Writer::begin_object() {
  before_value();
  out_.push_back('{');
  stack_.push_back({});
  return *this;
}

Writer& Writer::end_object() {
  const bool empty = stack_.back().empty;
  stack_.pop_back();
  if (style_ == Style::pretty && !empty) newline_indent();
  out_.push_back('}');
  return *this;
}

Writer& Writer::begin_array() {
  before_value();
  out_.push_back('[');
  stack_.push_back({});
  return *this;
}

Writer& Writer::end_array() {
  const bool empty = stack_.back().empty;
  stack_.pop_back();
  if (style_ == Style::pretty && !empty) newline_indent();
  out_.push_back(']');
  return *this;
}

Writer& Writer::key(std::string_view name) {
  before_value();
  append_quoted(out_, name);
  out_ += style_ == Style::pretty ? ": " : ":";
  after_key_ = true;
  return *this;
}

Writer& Writer::null() {
  before_value();
  out_ += "null";
  return *this;
}

Writer& Writer::boolean(bool v) {
  before_value();
  out_ += v ? "true" : "false";
  return *this;
}

Writer& Writer::string(std::string_view v) {
  before_value();
  append_quoted(out_, v);
  return *this;
}

Writer& Writer::u64(std::uint64_t v) {
  before_value();
  out_ += std::to_string(v);
  return *this;
}

Writer& Writer::i64(std::int64_t v) {
  before_value();
  out_ += std::to_string(v);
  return *this;
}

Writer& Writer::f32(float v) {
  before_value();
  out_ += format_f32(v);
  return *this;
}

Writer& Writer::f64(double v) {
  before_value();
  out_ += format_f64(v);
  return *this;
}

Writer& Writer::value(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null:
      return null();
    case Value::value_t::boolean:
      return boolean(v.get<bool>());
    case Value::value_t::number_unsigned:
      return u64(v.get<std::uint64_t>());
    case Value::value_t::number_integer:
      return i64(v.get<std::int64_t>());
    case Value::value_t::number_float:
      return f64(v.get<double>());
    case Value::value_t::string:
      return string(v.get_ref<const std::string&>());
    case Value::value_t::array:
      begin_array();
      for (const auto& item : v) value(item);
      return end_array();
    case Value::value_t::object:
      begin_object();
      for (const auto& [k, item] : v.items()) {
        key(k);
        value(item);
      }
      return end_object();
    default:
      return null();  // binary and discarded values never come from our parser
  }
}

std::string Writer::take() { return std::move(out_); }

std::string to_compact(const Value& v) { return Writer(Style::compact).value(v).take(); }
std::string to_pretty(const Value& v) { return Writer(Style::pretty).value(v).take(); }

}  // namespace pemo::core::json
