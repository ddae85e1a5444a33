#include "timeline.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemo::art {

namespace {

// Where a thing she puts away goes: down beside her hip on the tail side, turned flat.
constexpr double kTuckDx = -24.0;
constexpr double kTuckDy = -40.0;
constexpr double kTuckAngle = -35.0;

// `holder`'s thing on its way between the paw (away 0) and the tuck point (away 1), where it
// is gone. Her pen goes with the notebook.
void place_prop(Pose& out, const Pose& holder, double away) {
  out.prop = away < 1.0 ? holder.prop : Prop::none;
  out.prop_x = holder.prop_x + (out.body_x + kTuckDx - holder.prop_x) * away;
  out.prop_y = holder.prop_y + (out.base_y + kTuckDy - holder.prop_y) * away;
  out.prop_angle = holder.prop_angle + (kTuckAngle - holder.prop_angle) * away;
  out.prop_open = holder.prop_open * (1.0 - away);
  if (holder.pen) out.pen = out.prop != Prop::none;
}

// A thing she holds is never switched off between two keys: it is put away (or taken out)
// over the whole segment, and when one thing replaces another, the first goes away in the
// first half and the second comes out in the second.
void carry_prop(Pose& out, const Pose& a, const Pose& b, double t) {
  if (a.prop != Prop::none && b.prop != Prop::none) {
    if (t < 0.5) {
      place_prop(out, a, 2.0 * t);
    } else {
      place_prop(out, b, 2.0 * (1.0 - t));
    }
  } else if (b.prop == Prop::none) {
    place_prop(out, a, t);
  } else {
    place_prop(out, b, 1.0 - t);
  }
}

// The closed and the open notebook are one thing: it opens in her paws, never goes away.
bool same_thing(Prop a, Prop b) {
  const auto book = [](Prop p) { return p == Prop::notebook || p == Prop::open_notebook; };
  return a == b || (book(a) && book(b));
}

}  // namespace

Pose blend(const Pose& a, const Pose& b, double t) {
  Pose out = t < 0.5 ? a : b;
#define PEMO_ART_BLEND(name, init) out.name = a.name + (b.name - a.name) * t;
  PEMO_ART_POSE_CHANNELS(PEMO_ART_BLEND)
#undef PEMO_ART_BLEND
  if (!same_thing(a.prop, b.prop)) carry_prop(out, a, b, t);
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
