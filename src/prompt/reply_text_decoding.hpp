// Turning the bytes of a model reply into text: network chunks may split a UTF-8 sequence, so the
// incomplete tail is carried into the next chunk; anything ill-formed becomes U+FFFD, which is
// then kept out of the content handed on.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace pemo::prompt {

// At most three bytes of a sequence whose last byte has not arrived yet.
struct Utf8Carry {
  std::array<char, 4> bytes{};
  std::size_t size = 0;
  [[nodiscard]] std::string_view view() const { return {bytes.data(), size}; }
};

// How many bytes at the end of `text` begin a well-formed UTF-8 sequence that is not complete yet
// (0 to 3): what a reader holds back until the next piece arrives.
[[nodiscard]] std::size_t incomplete_utf8_tail(std::string_view text);

[[nodiscard]] Utf8Carry new_utf8_carry();
void decode_utf8_chunk(Utf8Carry& carry, std::string_view chunk, std::string& line_buffer);
void flush_utf8_carry(Utf8Carry& carry, std::string& line_buffer);
[[nodiscard]] std::string strip_replacement_chars(std::string_view text);
// Drops a leading byte-order mark, then decodes leniently.
[[nodiscard]] std::string decode_body_text(std::string_view body);

}  // namespace pemo::prompt
