#include "timeline.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemo::art {

Pose blend(const Pose& a, const Pose& b, double t) {
  Pose out = t < 0.5 ? a : b;
#define PEMO_ART_BLEND(name, init) out.name = a.name + (b.name - a.name) * t;
  PEMO_ART_POSE_CHANNELS(PEMO_ART_BLEND)
#undef PEMO_ART_BLEND
  return out;
}

double ease(Ease kind, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (kind) {
    case Ease::linear:
      return t;
    case Ease::in_out:
      return t * t * (3.0 - 2.0 * t);
    case Ease::out:
      return 1.0 - (1.0 - t) * (1.0 - t);
    case Ease::in:
      return t * t;
    case Ease::out_back: {
      constexpr double s = 1.6;
      const double u = t - 1.0;
      return 1.0 + u * u * ((s + 1.0) * u + s);
    }
  }
  return t;
}

Pose sample(const std::vector<Key>& keys, double f, int frames, bool loop) {
  if (keys.size() == 1) return keys.front().pose;
  const auto period = static_cast<double>(frames);
  if (loop) {
    f = std::fmod(f, period);
    if (f < 0.0) f += period;
    if (f < keys.front().frame) f += period;
  } else {
    if (f <= keys.front().frame) return keys.front().pose;
    if (f >= keys.back().frame) return keys.back().pose;
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Key& a = keys[i];
    const bool last = i + 1 == keys.size();
    const Key& b = last ? keys.front() : keys[i + 1];
    const double end = last ? b.frame + period : b.frame;
    if (f >= a.frame && f < end) return blend(a.pose, b.pose, ease(a.ease, (f - a.frame) / (end - a.frame)));
  }
  return keys.back().pose;
}

Pose with_follow_through(const PoseAt& at, double f, bool loop) {
  Pose now = at(f);
  const double before_f = loop ? f - 1.0 : std::max(0.0, f - 1.0);
  const Pose before = at(before_f);
  const double head_dx = now.head_x - before.head_x;
  const double head_dy = now.head_y - before.head_y;
  const double turn = now.head_angle - before.head_angle;
  const double drag = std::clamp(-2.2 * head_dx - 1.1 * turn, -14.0, 14.0);
  now.ear_l += drag;
  now.ear_r += drag;
  // A quick drop lifts the ears, a quick rise lets them fold a little.
  const double lift = std::clamp(0.035 * head_dy, -0.25, 0.25);
  now.droop_l = std::clamp(now.droop_l - lift, 0.0, 1.0);
  now.droop_r = std::clamp(now.droop_r - lift, 0.0, 1.0);
  now.tail_angle += std::clamp(-3.0 * (now.body_x - before.body_x) + 1.2 * (now.base_y - before.base_y), -12.0, 12.0);
  return now;
}

double wave(double f, int frames, double cycles, double phase) {
  const double turn = f / static_cast<double>(frames) * cycles + phase;
  return std::sin(2.0 * std::numbers::pi_v<double> * turn);
}

}  // namespace pemo::art
