#include "prompt/reply_text_decoding.hpp"

#include <algorithm>

#include "core/unicode.hpp"

namespace pemo::prompt {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

[[nodiscard]] unsigned byte_at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }
[[nodiscard]] bool is_continuation(unsigned b) { return (b & 0xC0U) == 0x80U; }

// Bytes a sequence starting with `lead` needs; 0 for a byte that starts none.
[[nodiscard]] std::size_t sequence_length(unsigned lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The second byte's range, which rules out overlong forms, surrogates and values past U+10FFFF.
[[nodiscard]] bool second_byte_fits(unsigned lead, unsigned b) {
  switch (lead) {
    case 0xE0:
      return b >= 0xA0 && b <= 0xBF;
    case 0xED:
      return b >= 0x80 && b <= 0x9F;
    case 0xF0:
      return b >= 0x90 && b <= 0xBF;
    case 0xF4:
      return b >= 0x80 && b <= 0x8F;
    default:
      return is_continuation(b);
  }
}

}  // namespace

std::size_t incomplete_utf8_tail(std::string_view s) {
  const std::size_t first = s.size() > 3 ? s.size() - 3 : 0;
  for (std::size_t start = s.size(); start-- > first;) {
    const unsigned b = byte_at(s, start);
    if (is_continuation(b)) continue;
    const std::size_t need = sequence_length(b);
    const std::size_t have = s.size() - start;
    if (need <= have) return 0;
    if (have >= 2 && !second_byte_fits(b, byte_at(s, start + 1))) return 0;
    for (std::size_t i = start + 2; i < s.size(); ++i) {
      if (!is_continuation(byte_at(s, i))) return 0;
    }
    return have;
  }
  return 0;
}

Utf8Carry new_utf8_carry() { return {}; }

void decode_utf8_chunk(Utf8Carry& carry, std::string_view chunk, std::string& line_buffer) {
  if (chunk.empty()) return;
  if (carry.size == 0 && core::unicode::is_valid_utf8(chunk)) {
    line_buffer.append(chunk);
    return;
  }
  std::string joined(carry.view());
  joined.append(chunk);
  carry.size = 0;
  const std::size_t tail = joined.size() - incomplete_utf8_tail(joined);
  line_buffer.append(core::unicode::to_valid_utf8(std::string_view(joined).substr(0, tail)));
  std::copy(joined.begin() + static_cast<std::ptrdiff_t>(tail), joined.end(), carry.bytes.begin());
  carry.size = joined.size() - tail;
}

void flush_utf8_carry(Utf8Carry& carry, std::string& line_buffer) {
  if (carry.size == 0) return;
  line_buffer.append(core::unicode::to_valid_utf8(carry.view()));
  carry.size = 0;
}

std::string strip_replacement_chars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t at = text.find(kReplacementUtf8); at != std::string_view::npos;
       at = text.find(kReplacementUtf8, start)) {
    out.append(text.substr(start, at - start));
    start = at + kReplacementUtf8.size();
  }
  out.append(text.substr(start));
  return out;
}

std::string decode_body_text(std::string_view body) {
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  return core::unicode::to_valid_utf8(body);
}

}  // namespace pemo::prompt
