// Character-level helpers shared by the prompt engine's rule-based scanners: decoding to scalar
// values, the ideograph range the prompt rules count, ASCII classes and marker searches.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "core/unicode.hpp"

namespace pemo::prompt::scan {

// The text as scalar values (ill-formed UTF-8 becomes U+FFFD).
[[nodiscard]] std::u32string to_scalars(std::string_view text);
[[nodiscard]] std::string to_utf8(std::u32string_view text);

// The prompt rules count only the two main CJK blocks, unlike the wider core predicate.
[[nodiscard]] constexpr bool is_ideograph(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF);
}
[[nodiscard]] constexpr bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
[[nodiscard]] constexpr bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
[[nodiscard]] constexpr bool is_ascii_upper(char32_t c) { return c >= 'A' && c <= 'Z'; }
[[nodiscard]] constexpr bool is_ascii_alnum(char32_t c) { return is_ascii_letter(c) || is_ascii_digit(c); }

[[nodiscard]] std::size_t count_ideographs(std::string_view text);
// Pieces between runs of White_Space, passed to `visit` one by one.
template <class F>
void for_each_piece(std::string_view text, F visit) {
  std::size_t pos = 0;
  std::size_t start = std::string_view::npos;
  while (pos < text.size()) {
    const std::size_t at = pos;
    if (core::unicode::is_white_space(core::unicode::decode_next(text, pos))) {
      if (start != std::string_view::npos) visit(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
  }
  if (start != std::string_view::npos) visit(text.substr(start));
}

[[nodiscard]] std::size_t count_pieces(std::string_view text);

[[nodiscard]] inline bool contains_any(std::string_view text, std::span<const std::string_view> markers) {
  return std::any_of(markers.begin(), markers.end(),
                     [text](std::string_view m) { return text.find(m) != std::string_view::npos; });
}
[[nodiscard]] inline bool starts_with_any(std::string_view text, std::span<const std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [text](std::string_view p) { return text.starts_with(p); });
}
[[nodiscard]] inline bool is_one_of(std::string_view text, std::span<const std::string_view> words) {
  return std::find(words.begin(), words.end(), text) != words.end();
}

// Lines of a text split at every LF (a trailing LF yields a final empty line).
template <class F>
void for_each_line(std::string_view text, F visit) {
  std::size_t start = 0;
  while (true) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      visit(text.substr(start));
      return;
    }
    visit(text.substr(start, lf - start));
    start = lf + 1;
  }
}

}  // namespace pemo::prompt::scan
