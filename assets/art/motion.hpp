// How a clip moves: its key poses and an optional overlay of periodic secondary motion
// (breathing, tail sway, blinks) applied after the keys are blended.
#pragma once

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "key_poses.hpp"
#include "timeline.hpp"

namespace pemo::art {

struct Motion {
  std::vector<Key> keys;
  std::function<void(Pose&, double)> overlay;  // (pose, frame position)
};

using MotionFn = Motion (*)(int frames);
using MotionTable = std::vector<std::pair<std::string_view, MotionFn>>;

void add_desk_motions(MotionTable& table);      // idle, typing, the perched loops and their bridges
void add_mood_motions(MotionTable& table);      // dancing, cooldown, browsing, sleepy, thinking, casting, happy
void add_reaction_motions(MotionTable& table);  // touches, drags, strolls and little one-shots

template <class Edit>
[[nodiscard]] Pose with(Pose p, Edit&& edit) {
  std::forward<Edit>(edit)(p);
  return p;
}

// Secondary motion shared by many clips.
void breathe(Pose& p, double f, int frames, double cycles, double amount);
void sway_tail(Pose& p, double f, int frames, double cycles, double degrees, double phase = 0.0);
// Eyes close around frame `at` over about two frames.
void blink(Pose& p, double f, double at);
// 1 at frame `at`, easing to 0 at `width` frames either side.
[[nodiscard]] double bump(double f, double at, double width);

}  // namespace pemo::art
