#include "prompt/surrogate_escapes.hpp"

#include <charconv>
#include <cstdint>
#include <optional>

#include "core/unicode.hpp"

namespace pemo::prompt {
namespace {

// U+FDD0 is a noncharacter, kept for a program's own use: the mark of a lone half, followed by the
// half's four hex digits; where the text holds the character itself it is doubled.
constexpr std::string_view kMark = "\xEF\xB7\x90";
constexpr std::string_view kMarkEscape = "\\uFDD0";
constexpr char16_t kMarkUnit = 0xFDD0;
constexpr std::size_t kEscapeLength = 6;  // \uXXXX

[[nodiscard]] bool is_high(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
[[nodiscard]] bool is_low(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Four hex digits as a UTF-16 unit.
[[nodiscard]] std::optional<char16_t> hex_unit(std::string_view digits) {
  std::uint16_t unit = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, unit, 16);
  if (digits.size() != 4 || error != std::errc{} || stop != end) return std::nullopt;
  return unit;
}

// The unit of the `\uXXXX` escape at `at`, if one starts there.
[[nodiscard]] std::optional<char16_t> escaped_unit(std::string_view text, std::size_t at) {
  if (at + kEscapeLength > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  return hex_unit(text.substr(at + 2, 4));
}

[[nodiscard]] std::string hex_digits(char16_t unit) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string out(4, '0');
  for (std::size_t i = 4; i-- > 0; unit = static_cast<char16_t>(unit >> 4U)) out[i] = kDigits[unit & 0xFU];
  return out;
}

// How many bytes of the escape at `at` a string copies unchanged (a pair: both escapes), or 0
// when it is a lone half or the mark itself, which the caller rewrites.
[[nodiscard]] std::size_t kept_escape_length(std::string_view text, std::size_t at, char16_t unit) {
  if (is_high(unit)) {
    const auto next = escaped_unit(text, at + kEscapeLength);
    return next && is_low(*next) ? 2 * kEscapeLength : 0;
  }
  return is_low(unit) || unit == kMarkUnit ? 0 : kEscapeLength;
}

// The text with every lone half inside a string rewritten as its mark (and the mark character
// doubled); `found` says whether there was a lone half. Text outside strings is copied: a text
// that is no JSON stays no JSON.
[[nodiscard]] std::string mark_lone_surrogates(std::string_view text, bool& found) {
  std::string out;
  out.reserve(text.size() + 16);
  bool in_string = false;
  for (std::size_t i = 0; i < text.size();) {
    if (!in_string || text[i] == '"') {
      in_string = in_string != (text[i] == '"');
      out += text[i++];
    } else if (text.substr(i).starts_with(kMark)) {
      out.append(kMarkEscape).append(kMarkEscape);
      i += kMark.size();
    } else if (const auto unit = escaped_unit(text, i)) {
      const std::size_t kept = kept_escape_length(text, i, *unit);
      if (kept > 0) {
        out.append(text.substr(i, kept));
        i += kept;
        continue;
      }
      found = found || *unit != kMarkUnit;
      out.append(kMarkEscape).append(*unit == kMarkUnit ? kMarkEscape : hex_digits(*unit));
      i += kEscapeLength;
    } else {
      // Any other escape is two bytes; a broken one is for the JSON reader to refuse.
      const std::size_t length = text[i] == '\\' ? 2 : 1;
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace

MarkedJson parse_marking_lone_surrogates(std::string_view text) {
  // Only an escape of a surrogate (\uD800 to \uDFFF) can be a lone half.
  if (text.find("\\ud") == std::string_view::npos && text.find("\\uD") == std::string_view::npos) {
    return {core::json::parse(text), false};
  }
  bool found = false;
  const std::string marked = mark_lone_surrogates(text, found);
  if (!found) return {core::json::parse(text), false};
  return {core::json::parse(marked), true};
}

MarkedString read_marked_string(std::string_view parsed, bool marked) {
  MarkedString out;
  if (!marked) {
    out.text = parsed;
    return out;
  }
  std::size_t at = 0;
  for (std::size_t mark = parsed.find(kMark); mark != std::string_view::npos; mark = parsed.find(kMark, at)) {
    out.text.append(parsed.substr(at, mark - at));
    at = mark + kMark.size();
    if (parsed.substr(at).starts_with(kMark)) {
      out.text.append(kMark);
      at += kMark.size();
      continue;
    }
    const std::string_view digits = parsed.substr(at, 4);
    const char16_t unit = hex_unit(digits).value_or(0);
    at += digits.size();
    if (mark == 0 && is_low(unit)) {
      out.opening_low = unit;
    } else if (at == parsed.size() && is_high(unit)) {
      out.closing_high = unit;
    } else {
      core::unicode::append_utf8(out.text, core::unicode::kReplacement);
    }
  }
  out.text.append(parsed.substr(at));
  return out;
}

std::string MarkedString::on_its_own() const {
  std::string out;
  if (opening_low != 0) core::unicode::append_utf8(out, core::unicode::kReplacement);
  out += text;
  if (closing_high != 0) core::unicode::append_utf8(out, core::unicode::kReplacement);
  return out;
}

std::string join_surrogates(char16_t high, char16_t low) {
  std::string out;
  if (is_high(high) && is_low(low)) {
    core::unicode::append_utf8(out, 0x10000U + ((char32_t{high} - 0xD800U) << 10U) + (char32_t{low} - 0xDC00U));
  }
  return out;
}

}  // namespace pemo::prompt
