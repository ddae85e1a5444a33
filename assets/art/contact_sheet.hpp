// A review sheet for people: one frame of every clip in every skin at the real on-screen
// size (180 x 220), labelled, and the face tiles at the bottom.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "pose.hpp"
#include "raster.hpp"

namespace pemo::art {

// A small caption in the review sheets' one font and colour.
void label(cairo_t* cr, double x, double y, std::string_view text, double size);

// The frame shown per clip: the middle of the clip.
[[nodiscard]] int contact_frame(int frames);

struct ContactCell {
  std::size_t clip = 0;  // catalogue index
  std::size_t skin = 0;
  Raster frame;  // 360 x 440
};

[[nodiscard]] std::expected<void, std::string> write_contact_sheet(const std::filesystem::path& png,
                                                                   const std::vector<ContactCell>& cells,
                                                                   const Raster& faces);

}  // namespace pemo::art
