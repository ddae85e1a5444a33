// Lossless single-image WebP (VP8L) with alpha, encoded the same way on every run.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "raster.hpp"

namespace pemo::art {

[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> encode_lossless_webp(const Raster& image);

}  // namespace pemo::art
