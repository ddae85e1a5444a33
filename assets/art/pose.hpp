// One frame of the character's rig: every number the painters need to draw her, in stage
// units (180 x 220, y down). All four costumes are drawn from the same pose.
#pragma once

#include <cstdint>

namespace pemo::art {

enum class EyeStyle : std::uint8_t { open, happy, asleep, swirl, wink, sparkle };
enum class MouthStyle : std::uint8_t { smile, cat, open, grin, flat, wavy, sip, tongue };
enum class BrowStyle : std::uint8_t { none, worried, determined, raised };
enum class Prop : std::uint8_t { none, notebook, open_notebook, mug, wand };

// Continuous channels, blended between keyframes. Arm and foot positions are absolute
// stage points; the body and tail hang off (body_x, base_y); the pen is placed relative
// to the right paw; bubble is the size of a sleep bubble at her nose (0 = none); elbow_l and
// elbow_r bend an arm further outward than its natural bow.
// One channel a line, by hand: clang-format 14 re-wraps this list differently on each run.
// clang-format off
#define PEMO_ART_POSE_CHANNELS(X) \
  X(body_x, 94.0) \
  X(base_y, 188.0) \
  X(squash, 0.0) \
  X(lean, 0.0) \
  X(head_x, 94.0) \
  X(head_y, 91.0) \
  X(head_angle, 2.6) \
  X(ear_l, 0.0) \
  X(ear_r, 0.0) \
  X(droop_l, 0.0) \
  X(droop_r, 0.0) \
  X(eye_open, 1.0) \
  X(look_x, 0.0) \
  X(look_y, 0.0) \
  X(mouth_open, 0.0) \
  X(blush, 0.45) \
  X(sweat, 0.0) \
  X(paw_lx, 80.0) \
  X(paw_ly, 142.0) \
  X(paw_rx, 108.0) \
  X(paw_ry, 142.0) \
  X(foot_lx, 83.0) \
  X(foot_ly, 186.0) \
  X(foot_rx, 105.0) \
  X(foot_ry, 186.0) \
  X(tail_angle, 0.0) \
  X(tail_curl, 0.0) \
  X(tail_len, 1.0) \
  X(prop_x, 90.0) \
  X(prop_y, 146.0) \
  X(prop_angle, 0.0) \
  X(prop_open, 0.0) \
  X(pen_x, 0.0) \
  X(pen_y, 0.0) \
  X(pen_angle, 0.0) \
  X(bubble, 0.0) \
  X(cut_y, 220.0) \
  X(elbow_l, 0.0) \
  X(elbow_r, 0.0)
// clang-format on

struct Pose {
#define PEMO_ART_FIELD(name, init) double name = init;
  PEMO_ART_POSE_CHANNELS(PEMO_ART_FIELD)
#undef PEMO_ART_FIELD

  // Discrete channels switch halfway between keyframes.
  EyeStyle eyes = EyeStyle::open;
  MouthStyle mouth = MouthStyle::cat;
  BrowStyle brows = BrowStyle::none;
  Prop prop = Prop::none;
  bool arm_l_front = true;
  bool arm_r_front = true;
  bool tail_front = false;
  bool pen = false;
};

// a + (b - a) * t on every continuous channel; discrete ones from a below t = 0.5, else b.
[[nodiscard]] Pose blend(const Pose& a, const Pose& b, double t);

}  // namespace pemo::art
