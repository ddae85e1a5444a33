// Lossless single-image WebP files (VP8L) with alpha, encoded the same way on every run.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "raster.hpp"

namespace pemo::art {

// `frame_width`: the width of one frame when the image is a strip of frames side by side (the
// encoder looks for repeats that far back), 0 otherwise.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> encode_lossless_webp(const Raster& image,
                                                                                         int frame_width);

}  // namespace pemo::art
