// Unicode helpers shared by every subsystem: UTF-8 decoding with replacement, counting scalar
// values, trimming by the White_Space property, and the two kinds of lower-casing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pemo::core::unicode {

inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes the scalar value at `pos` and advances `pos`. An ill-formed sequence yields U+FFFD and
// advances by its maximal ill-formed prefix (at least one byte), as lossy UTF-8 decoders do.
[[nodiscard]] char32_t decode_next(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t cp);
[[nodiscard]] bool is_valid_utf8(std::string_view text);
// The byte offset of the first ill-formed sequence, or the text's size when it is valid UTF-8.
[[nodiscard]] std::size_t valid_utf8_prefix(std::string_view text);
// The text with every ill-formed sequence replaced by U+FFFD.
[[nodiscard]] std::string to_valid_utf8(std::string_view text);

[[nodiscard]] std::size_t count_scalars(std::string_view text);
// The first `n` scalar values of a valid UTF-8 text.
[[nodiscard]] std::string_view take_scalars(std::string_view text, std::size_t n);

// The Unicode White_Space property (U+200B and U+FEFF are not white space).
[[nodiscard]] bool is_white_space(char32_t cp);
[[nodiscard]] std::string_view trim(std::string_view text);
[[nodiscard]] std::string_view trim_start(std::string_view text);
[[nodiscard]] std::string_view trim_end(std::string_view text);
[[nodiscard]] bool is_blank(std::string_view text);

// CJK Unified Ideographs and their extensions and compatibility blocks.
[[nodiscard]] bool is_cjk_ideograph(char32_t cp);

// Full Unicode lower-casing (context-free mappings, so "İ" becomes "i̇" and "ẞ" becomes "ß").
[[nodiscard]] std::string to_lower(std::string_view text);
// Lower-cases A-Z only; every other byte stays.
[[nodiscard]] std::string to_ascii_lower(std::string_view text);

}  // namespace pemo::core::unicode
