// Checks on the generator's own record of every frame (which thing she holds, where it is,
// how many pixels it covers, where her feet are): held things never blink in or out, and the
// stroll really steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "assets/generated_art.hpp"
#include "core/json_parse.hpp"

namespace pemo::assets_test {
namespace {

constexpr std::uint64_t kMinPropPixels = 100;  // a held thing always shows at least this much
constexpr double kVisibleMove = 2.0;           // stage units a thing moves as it comes or goes

core::json::Value timeline() {
  const auto bytes = read_bytes(PEMO_CLIP_TIMELINE);
  auto parsed = core::json::parse(std::string(bytes.begin(), bytes.end()));
  return parsed ? (*parsed)["clips"] : core::json::Value{};
}

bool loops(std::string_view clip) { return clip.ends_with("_loop"); }

// A stretch of frames where something is there (or not); for loops it may wrap past the end.
struct Stretch {
  int start = 0;
  int length = 0;
  bool present = false;
};

std::vector<Stretch> runs(const std::vector<bool>& there, bool loop) {
  const int n = static_cast<int>(there.size());
  std::vector<Stretch> out;
  for (int i = 0; i < n;) {
    int j = i;
    while (j < n && there[static_cast<std::size_t>(j)] == there[static_cast<std::size_t>(i)]) ++j;
    out.push_back({i, j - i, there[static_cast<std::size_t>(i)]});
    i = j;
  }
  if (loop && out.size() > 1 && out.front().present == out.back().present) {
    out.front().start = out.back().start;
    out.front().length += out.back().length;
    out.pop_back();
  }
  return out;
}

std::vector<bool> holding(const core::json::Value& frames, std::string_view item) {
  std::vector<bool> out;
  for (const auto& f : frames) {
    out.push_back(item == "pen" ? f["pen"].get<bool>() : f["prop"].is_string() && f["prop"].get<std::string>() == item);
  }
  return out;
}

TEST(ClipTimeline, held_things_never_appear_or_vanish_for_a_single_frame) {
  const auto clips = timeline();
  ASSERT_EQ(clips.size(), expected_clips().size());
  for (const auto& clip : expected_clips()) {
    const auto& frames = clips[std::string(clip.name)];
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(clip.frames)) << clip.name;
    for (const std::string_view item : {"notebook", "mug", "wand", "pen"}) {
      const auto stretches = runs(holding(frames, item), loops(clip.name));
      if (stretches.size() < 2) continue;  // there all along, or never
      for (std::size_t r = 0; r < stretches.size(); ++r) {
        const Stretch& run = stretches[r];
        // A one-shot may start or end without the thing for a single frame only at its ends.
        const bool inner = loops(clip.name) || (r > 0 && r + 1 < stretches.size());
        if (run.present || inner) {
          EXPECT_GE(run.length, 2) << clip.name << ": the " << item << (run.present ? " shows" : " vanishes")
                                   << " for one frame at frame " << run.start;
        }
      }
    }
  }
}

double distance(const core::json::Value& a, const core::json::Value& b) {
  return std::hypot(a[0].get<double>() - b[0].get<double>(), a[1].get<double>() - b[1].get<double>());
}

TEST(ClipTimeline, a_thing_taken_up_or_put_away_mid_clip_moves_as_it_does) {
  const auto clips = timeline();
  for (const auto& clip : expected_clips()) {
    const auto& frames = clips[std::string(clip.name)];
    const int n = clip.frames;
    const auto at = [&](int i) -> const core::json::Value& { return frames[static_cast<std::size_t>((i + n) % n)]; };
    for (const std::string_view item : {"notebook", "mug", "wand"}) {
      const auto there = holding(frames, item);
      for (const Stretch& run : runs(there, loops(clip.name))) {
        if (!run.present || run.length == n) continue;
        const int first = run.start;
        const int last = run.start + run.length - 1;
        if (loops(clip.name) || first > 0) {
          EXPECT_GE(distance(at(first)["prop_at"], at(first + 1)["prop_at"]), kVisibleMove)
              << clip.name << ": the " << item << " appears at frame " << first << " without moving in";
        }
        if (loops(clip.name) || last < n - 1) {
          EXPECT_GE(distance(at(last)["prop_at"], at(last - 1)["prop_at"]), kVisibleMove)
              << clip.name << ": the " << item << " vanishes after frame " << last << " without moving away";
        }
      }
    }
  }
}

TEST(ClipTimeline, a_held_thing_covers_pixels_in_every_frame_it_is_held) {
  const auto clips = timeline();
  for (const auto& clip : expected_clips()) {
    const auto& frames = clips[std::string(clip.name)];
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (frames[i]["prop"].is_null()) continue;
      EXPECT_GE(frames[i]["prop_pixels"].get<std::uint64_t>(), kMinPropPixels)
          << clip.name << " frame " << i << ": the " << frames[i]["prop"].get<std::string>() << " is not drawn";
    }
  }
}

// The stroll: each foot travels forward and back, lifts while the other stays down, and the
// two feet lead in turn.
TEST(ClipTimeline, the_walk_loop_steps_with_alternating_feet) {
  const auto clips = timeline();
  const auto& frames = clips["walk_loop"];
  ASSERT_EQ(frames.size(), 16u);
  std::vector<double> lx, ly, rx, ry;
  for (const auto& f : frames) {
    lx.push_back(f["feet"][0].get<double>());
    ly.push_back(f["feet"][1].get<double>());
    rx.push_back(f["feet"][2].get<double>());
    ry.push_back(f["feet"][3].get<double>());
  }
  const auto span = [](const std::vector<double>& v) {
    return *std::ranges::max_element(v) - *std::ranges::min_element(v);
  };
  EXPECT_GE(span(lx), 12.0);
  EXPECT_GE(span(rx), 12.0);
  EXPECT_GE(span(ly), 4.0);
  EXPECT_GE(span(ry), 4.0);
  const auto highest = [](const std::vector<double>& v) {
    return static_cast<std::size_t>(std::ranges::min_element(v) - v.begin());
  };
  const std::size_t left_up = highest(ly);
  const std::size_t right_up = highest(ry);
  EXPECT_GE(ry[left_up], *std::ranges::max_element(ry) - 0.5) << "the right foot is down while the left swings";
  EXPECT_GE(ly[right_up], *std::ranges::max_element(ly) - 0.5) << "the left foot is down while the right swings";
  std::size_t left_leads = 0;
  for (std::size_t i = 0; i < lx.size(); ++i) left_leads += lx[i] > rx[i] ? 1 : 0;
  EXPECT_GT(left_leads, 3u);
  EXPECT_LT(left_leads, 13u);
}

}  // namespace
}  // namespace pemo::assets_test
