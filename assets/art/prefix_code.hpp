// Length-limited canonical prefix (Huffman) codes as the WebP lossless format stores them:
// code lengths from symbol counts, and the bit patterns ready for an LSB-first bit writer.
#pragma once

#include <cstdint>
#include <vector>

namespace pemo::art {

struct PrefixCode {
  std::vector<std::uint8_t> lengths;  // 0 for a symbol that never occurs
  std::vector<std::uint16_t> codes;   // bit-reversed, so the first bit goes out first
  int used_symbols = 0;
};

// The code for `counts`, no length above `max_length`; equal counts keep the same lengths on
// every run (ties break by symbol index).
[[nodiscard]] PrefixCode build_prefix_code(const std::vector<std::uint32_t>& counts, int max_length);

}  // namespace pemo::art
