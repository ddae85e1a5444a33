#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <webp/decode.h>

#include "assets/generated_art.hpp"

namespace pemo::assets_test {
namespace {

constexpr int kFrameW = 360;
constexpr int kFrameH = 440;
constexpr std::uint8_t kOpaque = 64;   // coverage that counts as drawn
constexpr int kMinDrawnPixels = 4000;  // a frame with less than this shows no character

std::set<std::string> expected_files() {
  std::set<std::string> out{"companion_faces.webp"};
  for (const auto folder : skin_folders()) {
    for (const auto& clip : expected_clips()) out.insert(std::string(folder) + std::string(clip.name) + ".webp");
  }
  return out;
}

TEST(SpriteFiles, every_clip_of_every_skin_and_the_face_sheet_are_at_their_paths_and_nothing_else) {
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sprites_dir())) {
    if (entry.is_regular_file()) found.insert(std::filesystem::relative(entry.path(), sprites_dir()).generic_string());
  }
  EXPECT_EQ(found.size(), 233u);
  EXPECT_EQ(found, expected_files());
}

struct Sheet {
  std::filesystem::path path;
  int width;
  int height;
};

std::vector<Sheet> all_sheets() {
  std::vector<Sheet> out{{sprites_dir() / "companion_faces.webp", 624, 966}};
  for (const auto folder : skin_folders()) {
    for (const auto& clip : expected_clips())
      out.push_back({sheet_of(folder, clip.name), clip.frames * kFrameW, kFrameH});
  }
  return out;
}

TEST(SpriteFiles, each_sheet_is_one_lossless_image_with_alpha_and_its_exact_size) {
  for (const Sheet& sheet : all_sheets()) {
    SCOPED_TRACE(sheet.path.string());
    const auto bytes = read_bytes(sheet.path);
    ASSERT_GE(bytes.size(), 30u);
    // The simple lossless layout: one VP8L chunk right after the header, no extended header,
    // so there is neither animation nor a second image.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WEBPVP8L");
    WebPBitstreamFeatures features;
    ASSERT_EQ(WebPGetFeatures(bytes.data(), bytes.size(), &features), VP8_STATUS_OK);
    EXPECT_EQ(features.format, 2);  // lossless
    EXPECT_TRUE(features.has_alpha);
    EXPECT_FALSE(features.has_animation);
    EXPECT_EQ(features.width, sheet.width);
    EXPECT_EQ(features.height, sheet.height);
  }
}

// The pages draw the first idle frame from its own small file until the strip is decoded, so the
// strip's frame 0 must take over without a pixel changing.
TEST(SpriteFiles, each_skins_first_frame_file_holds_exactly_frame_0_of_its_idle_strip) {
  const std::vector<std::pair<std::string, std::string_view>> skins{
      {"classic", ""}, {"qingci", "skins/qingci/"}, {"jinli", "skins/jinli/"}, {"shanhai", "skins/shanhai/"}};
  ASSERT_EQ(skins.size(), skin_folders().size());
  std::set<std::string> expected;
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(first_frames_dir()))
    found.insert(entry.path().filename());
  for (const auto& [skin, folder] : skins) {
    SCOPED_TRACE(skin);
    expected.insert(skin + ".webp");
    const Decoded still = decode(read_bytes(first_frames_dir() / (skin + ".webp")));
    const Decoded strip = decode(read_bytes(sheet_of(folder, "idle_loop")));
    ASSERT_EQ(still.width, kFrameW);
    ASSERT_EQ(still.height, kFrameH);
    ASSERT_EQ(strip.height, kFrameH);
    ASSERT_GT(strip.width, kFrameW);
    std::size_t differing = 0;
    for (int y = 0; y < kFrameH; ++y) {
      const auto row = [&](const Decoded& d) { return d.rgba.begin() + static_cast<std::ptrdiff_t>(y) * d.width * 4; };
      differing += !std::equal(row(still), row(still) + kFrameW * 4, row(strip));
    }
    EXPECT_EQ(differing, 0u) << "rows differ from the strip's first frame";
  }
  EXPECT_EQ(found, expected);
}

// The four perched loops are shown only while she hangs on a rim, so they must stay inside
// the perched body; everything else, the clips onto and off the rim included, inside the
// standing one (which holds the perched one).
bool perched_loop(std::string_view clip) {
  return clip == "peeking_loop" || clip == "peeking_listen_loop" || clip == "peeking_rest_loop" ||
         clip == "peeking_magic_loop";
}

TEST(SpriteFiles, every_frame_draws_the_character_and_only_inside_the_body_hit_area) {
  for (const auto folder : skin_folders()) {
    for (const auto& clip : expected_clips()) {
      SCOPED_TRACE(std::string(folder) + std::string(clip.name));
      const Decoded strip = decode(read_bytes(sheet_of(folder, clip.name)));
      ASSERT_EQ(strip.width, clip.frames * kFrameW);
      const bool perched = perched_loop(clip.name);
      for (int f = 0; f < clip.frames; ++f) {
        int drawn = 0;
        int outside = 0;
        std::string first_outside;
        for (int y = 0; y < kFrameH; ++y) {
          for (int x = 0; x < kFrameW; ++x) {
            if (strip.alpha(f * kFrameW + x, y) < kOpaque) continue;
            ++drawn;
            const double sx = (x + 0.5) / 2.0;
            const double sy = (y + 0.5) / 2.0;
            if (!hits_body(sx, sy, perched)) {
              if (outside++ == 0) first_outside = "(" + std::to_string(sx) + ", " + std::to_string(sy) + ")";
            }
          }
        }
        EXPECT_GE(drawn, kMinDrawnPixels) << "frame " << f << " is empty";
        EXPECT_EQ(outside, 0) << "frame " << f << (perched ? " (perched)" : "")
                              << " draws outside the hit area, first at " << first_outside;
      }
    }
  }
}

}  // namespace
}  // namespace pemo::assets_test
