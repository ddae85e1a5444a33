// Draws every sprite strip of every skin, the face sheet and the face layout module, and
// writes them where the pages expect them below the sprite root; and the program's icon.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pemo::art {

struct GeneratorOptions {
  std::filesystem::path sprites_dir;  // served as "/sprites/"
  std::filesystem::path module_file;  // the TypeScript face layout module
  std::optional<std::filesystem::path> contact_sheet;
  std::optional<std::filesystem::path> frame_strips;  // folder for the frame-by-frame review sheets
  std::optional<std::filesystem::path> timeline;      // props and feet per frame, for the checks
  std::optional<std::filesystem::path> first_frames;  // folder for each skin's first idle frame alone
  std::optional<std::filesystem::path> icons;         // folder for the program's icon files
  unsigned threads = 1;
  std::vector<std::string> only_clips;  // empty: all 58
};

struct GeneratorReport {
  std::size_t files = 0;
  std::uint64_t bytes = 0;
  std::string largest;
  std::uint64_t largest_bytes = 0;
};

// Where a clip's sheet lives below the sprite root for a skin folder ("" for the default).
[[nodiscard]] std::filesystem::path sheet_path(std::string_view skin_folder, std::string_view clip);

[[nodiscard]] std::expected<GeneratorReport, std::string> generate(const GeneratorOptions& options);

}  // namespace pemo::art
