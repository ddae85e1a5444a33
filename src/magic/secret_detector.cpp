#include "magic/secret_detector.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/unicode.hpp"

namespace pemo::magic {

namespace {

struct TokenPrefix {
  std::string_view prefix;
  std::size_t min_word_length;
};

// Tried in this order; the prefixes are the ones the vendors publish.
constexpr std::array<TokenPrefix, 7> kSecretTokenPrefixes = {{
    {"sk-", 20},          // OpenAI-style secret key
    {"ghp_", 24},         // GitHub classic personal access token
    {"github_pat_", 28},  // GitHub fine-grained personal access token
    {"AKIA", 16},         // cloud access-key id
    {"AIzaSy", 24},       // Google API key
    {"xoxb-", 20},        // Slack bot token
    {"xoxp-", 20},        // Slack user token
}};

// Besides white space and the punctuation of configuration lines, the marks that end a sentence
// or close a bracket: a key at the end of a sentence is still a key.
constexpr std::string_view kAsciiSeparatorMarks = "\"'(),:;=`.!?]>";
constexpr std::u32string_view kWideSeparatorMarks = U"。，！？";

bool is_separator(char32_t cp) {
  if (core::unicode::is_white_space(cp)) return true;
  return cp < 0x80 ? kAsciiSeparatorMarks.find(static_cast<char>(cp)) != kAsciiSeparatorMarks.npos
                   : kWideSeparatorMarks.find(cp) != kWideSeparatorMarks.npos;
}

// The same answer for the ASCII characters, looked up: the walk runs over every character of a
// box the companion loop looks at while the user pauses, and most of them are ASCII.
const std::array<bool, 0x80>& ascii_separators() {
  static const auto table = [] {
    std::array<bool, 0x80> marks{};
    for (char32_t cp = 0; cp < 0x80; ++cp) marks[cp] = is_separator(cp);
    return marks;
  }();
  return table;
}

// Decodes the character at `pos` (moving past it) and tells whether it separates words.
bool separator_at(std::string_view text, std::size_t& pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    ++pos;
    return ascii_separators()[byte];
  }
  return is_separator(core::unicode::decode_next(text, pos));
}

bool is_token_char(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
}

bool is_token(std::string_view word) {
  for (const auto& row : kSecretTokenPrefixes) {
    if (word.size() < std::max(row.prefix.size(), row.min_word_length) || !word.starts_with(row.prefix)) continue;
    if (std::all_of(word.begin() + static_cast<std::ptrdiff_t>(row.prefix.size()), word.end(), is_token_char))
      return true;
  }
  return false;
}

bool holds_pem_private_key(std::string_view text) {
  return text.find("-----BEGIN ") != text.npos && text.find("PRIVATE KEY-----") != text.npos;
}

bool holds_token_word(std::string_view text) {
  std::size_t word_start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    if (!separator_at(text, pos)) continue;
    if (is_token(text.substr(word_start, at - word_start))) return true;
    word_start = pos;
  }
  return is_token(text.substr(word_start));
}

}  // namespace

bool detect_secret_in_text(std::string_view text) {
  const std::string_view trimmed = core::unicode::trim(text);
  return holds_pem_private_key(trimmed) || holds_token_word(trimmed);
}

}  // namespace pemo::magic
