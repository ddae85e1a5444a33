#include <gtest/gtest.h>

#include <string>

#include "assets/generated_art.hpp"

namespace pemo::assets_test {
namespace {

constexpr int kSheetW = 624;
constexpr int kSheetH = 966;

TEST(FaceLayout, tile_and_moods_are_the_renderer_constants) {
  const auto layout = face_layout();
  ASSERT_TRUE(layout.is_object());
  EXPECT_EQ(layout["tile"], core::json::Value::parse(R"({"w":52,"h":31,"cx":26,"cy":4})"));
  EXPECT_EQ(layout["moods"], core::json::Value::parse(R"(["calm","curious","playful","focused","caring","sleepy"])"));
}

TEST(FaceLayout, every_clip_has_one_entry_per_frame_with_anchor_angle_and_cut_line) {
  const auto layout = face_layout();
  ASSERT_TRUE(layout.contains("clips"));
  EXPECT_EQ(layout["clips"].size(), expected_clips().size());
  std::size_t total = 0;
  for (const auto& clip : expected_clips()) {
    SCOPED_TRACE(std::string(clip.name));
    const auto& entries = layout["clips"][std::string(clip.name)];
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(clip.frames));
    total += entries.size();
    for (const auto& e : entries) {
      ASSERT_GE(e.size(), 3u);
      ASSERT_LE(e.size(), 5u);
      const double x = e[0].get<double>();
      const double y = e[1].get<double>();
      EXPECT_TRUE(x > 60 && x < 120 && y > 60 && y < 178) << e.dump();
      EXPECT_LT(std::abs(e[2].get<double>()), 20.0) << e.dump();
      if (e.size() >= 4) {
        EXPECT_GE(e[3].get<double>(), 177.5) << e.dump();
        EXPECT_LE(e[3].get<double>(), 220.0) << e.dump();
      }
    }
  }
  EXPECT_EQ(total, 796u);
}

TEST(FaceLayout, masks_are_numbered_once_each_in_clip_order) {
  const auto layout = face_layout();
  ASSERT_TRUE(layout.contains("masks"));
  std::size_t next = 0;
  for (const auto& clip : expected_clips()) {
    for (const auto& e : layout["clips"][std::string(clip.name)]) {
      if (e.size() < 5) continue;
      EXPECT_EQ(e[4].get<std::size_t>(), next) << clip.name;
      ++next;
    }
  }
  EXPECT_EQ(next, layout["masks"].size());
  EXPECT_GT(next, 0u);
}

TEST(FaceLayout, every_mask_lies_inside_the_sheet_and_the_tile_and_holds_a_shape) {
  const auto layout = face_layout();
  ASSERT_TRUE(layout.contains("masks"));
  const Decoded sheet = decode(read_bytes(sprites_dir() / "companion_faces.webp"));
  ASSERT_EQ(sheet.width, kSheetW);
  ASSERT_EQ(sheet.height, kSheetH);
  for (const auto& m : layout["masks"]) {
    SCOPED_TRACE(m.dump());
    ASSERT_EQ(m.size(), 6u);
    const double sx = m[0].get<double>();
    const double sy = m[1].get<double>();
    const int dx = m[2].get<int>();
    const int dy = m[3].get<int>();
    const int w = m[4].get<int>();
    const int h = m[5].get<int>();
    EXPECT_EQ(sx * 2, std::floor(sx * 2));
    EXPECT_EQ(sy * 2, std::floor(sy * 2));
    EXPECT_GE(sy, 32.0);  // below the tiles
    EXPECT_GE(sx, 0.0);
    ASSERT_LE(2 * sx + w, kSheetW);
    ASSERT_LE(2 * sy + h, kSheetH);
    EXPECT_GE(dx, -26);
    EXPECT_GE(dy, -4);
    EXPECT_LE(dx + w, 26);
    EXPECT_LE(dy + h, 27);
    EXPECT_GE(w, 1);
    EXPECT_GE(h, 1);
    int covered = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x)
        covered += sheet.alpha(static_cast<int>(2 * sx) + x, static_cast<int>(2 * sy) + y) > 0;
    }
    EXPECT_GT(covered, 0);
  }
}

TEST(FaceLayout, each_mood_tile_holds_a_face) {
  const Decoded sheet = decode(read_bytes(sprites_dir() / "companion_faces.webp"));
  ASSERT_EQ(sheet.width, kSheetW);
  for (int tile = 0; tile < 6; ++tile) {
    int opaque = 0;
    for (int y = 0; y < 62; ++y) {
      for (int x = 0; x < 104; ++x) opaque += sheet.alpha(tile * 104 + x, y) == 255;
    }
    EXPECT_GT(opaque, 104 * 62 / 2) << "tile " << tile;
  }
}

}  // namespace
}  // namespace pemo::assets_test
