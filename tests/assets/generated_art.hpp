// What the tests expect of the generated art, written down independently of the generator:
// the clip catalogue, the skins and their folders, the hit rectangles, and readers for the
// generated files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_write.hpp"

namespace pemo::assets_test {

struct ExpectedClip {
  std::string_view name;
  int frames;
};

[[nodiscard]] const std::vector<ExpectedClip>& expected_clips();    // in catalogue order
[[nodiscard]] const std::vector<std::string_view>& skin_folders();  // "" for classic, then skins/<id>/

[[nodiscard]] std::filesystem::path sprites_dir();
[[nodiscard]] std::filesystem::path first_frames_dir();  // <skin>.webp: the first idle frame alone
[[nodiscard]] std::filesystem::path face_module();
[[nodiscard]] std::filesystem::path sheet_of(std::string_view folder, std::string_view clip);

[[nodiscard]] std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p);

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  [[nodiscard]] std::uint8_t alpha(int x, int y) const {
    return rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4 + 3];
  }
};
[[nodiscard]] Decoded decode(const std::vector<std::uint8_t>& webp);

// The object literal of the generated module `faceLayout`, parsed as JSON.
[[nodiscard]] core::json::Value face_layout();

// Stage hit test of the body: free desktop or perched on a rim (inclusive bounds).
[[nodiscard]] bool hits_body(double x, double y, bool perched);

}  // namespace pemo::assets_test
