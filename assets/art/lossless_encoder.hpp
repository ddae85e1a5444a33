// A WebP lossless (VP8L) bitstream encoder made for sprite strips: frames side by side repeat
// most of their pixels one frame width to the left, which a general encoder's one-pass guess
// of transforms misses. This one keeps pixels as they are apart from the subtract-green
// transform and lets backward references copy from the previous frame, the row above and
// the pixel to the left.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "raster.hpp"

namespace pemo::art {

struct LosslessOptions {
  int frame_width = 0;    // the repeat distance to try first; 0 when the image is not a strip
  int cache_bits = 10;    // colour cache size (0 to 11)
  int search_depth = 24;  // how many earlier places with the same two pixels are compared
};

// The VP8L chunk payload (without the RIFF wrapper) for `image`, straight RGBA.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> encode_vp8l(const Raster& image,
                                                                                const LosslessOptions& options);

}  // namespace pemo::art
