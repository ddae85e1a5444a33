#include "prompt/text_scan.hpp"

#include "core/unicode.hpp"

namespace pemo::prompt::scan {

namespace uni = core::unicode;

std::u32string to_scalars(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) out.push_back(uni::decode_next(text, pos));
  return out;
}

std::string to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text) uni::append_utf8(out, c);
  return out;
}

std::size_t count_ideographs(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size();) n += is_ideograph(uni::decode_next(text, pos)) ? 1U : 0U;
  return n;
}

std::size_t count_pieces(std::string_view text) {
  std::size_t n = 0;
  for_each_piece(text, [&n](std::string_view) { ++n; });
  return n;
}

}  // namespace pemo::prompt::scan
