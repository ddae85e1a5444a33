// Keyframed motion: a clip is a list of key poses at frame positions, blended with eased
// timing; loops wrap from the last key back to the first so their seam is invisible.
#pragma once

#include <functional>
#include <vector>

#include "pose.hpp"

namespace pemo::art {

enum class Ease : std::uint8_t { linear, in_out, out, in, out_back };

[[nodiscard]] double ease(Ease kind, double t);

struct Key {
  double frame = 0.0;
  Pose pose;
  Ease ease = Ease::in_out;  // timing of the segment that starts at this key
};

// The pose at frame position f. Loops wrap (the segment after the last key runs to the
// first key one period later); one-shots hold the first and last key outside their range.
[[nodiscard]] Pose sample(const std::vector<Key>& keys, double f, int frames, bool loop);

using PoseAt = std::function<Pose(double)>;

// Ears and tail trail the head and body: their angles are offset against the motion of
// the previous frame, so they lag by about a frame and settle when the head stops.
[[nodiscard]] Pose with_follow_through(const PoseAt& at, double f, bool loop);

// Periodic helper for loops: a sine with a whole number of cycles per clip length.
[[nodiscard]] double wave(double f, int frames, double cycles, double phase = 0.0);

}  // namespace pemo::art
