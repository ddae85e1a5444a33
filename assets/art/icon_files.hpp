// The icon's files, as the program and its desktop entries use them: one PNG per size from 16
// to 256 pixels ("<n>x<n>.png"), the 256-pixel one again as "128x128@2x.png", and "icon.ico"
// holding the seven sizes.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "raster.hpp"

namespace pemo::art {

inline constexpr std::array<int, 7> kIconSizes{16, 24, 32, 48, 64, 128, 256};

// One image as PNG bytes.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Raster& image);
// An ICO file whose images are PNG streams (each at most 256 pixels square).
[[nodiscard]] std::vector<std::uint8_t> ico_file(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& pngs);

// Draws and writes every icon file into `dir`; the number of files written.
[[nodiscard]] std::expected<std::size_t, std::string> write_icon_files(const std::filesystem::path& dir);

}  // namespace pemo::art
