#include "choreography.hpp"

#include <algorithm>
#include <cmath>

#include "motion.hpp"

namespace pemo::art {

void breathe(Pose& p, double f, int frames, double cycles, double amount) {
  const double w = wave(f, frames, cycles);
  p.squash += 0.012 * amount * w;
  p.head_y += 0.7 * amount * w;
}

void sway_tail(Pose& p, double f, int frames, double cycles, double degrees, double phase) {
  p.tail_angle += degrees * wave(f, frames, cycles, phase);
}

void blink(Pose& p, double f, double at) { p.eye_open *= std::clamp(std::abs(f - at) / 1.5, 0.0, 1.0); }

double bump(double f, double at, double width) {
  const double d = std::abs(f - at) / width;
  return d >= 1.0 ? 0.0 : 1.0 - d * d * (3.0 - 2.0 * d);
}

namespace {

const MotionTable& motions() {
  static const MotionTable kTable = [] {
    MotionTable t;
    add_desk_motions(t);
    add_mood_motions(t);
    add_reaction_motions(t);
    return t;
  }();
  return kTable;
}

}  // namespace

std::vector<Pose> clip_poses(const ClipSpec& clip) {
  const auto& table = motions();
  const auto it = std::ranges::find(table, clip.name, &MotionTable::value_type::first);
  const Motion m = it == table.end() ? Motion{{Key{0, stand()}}, {}} : it->second(clip.frames);
  const PoseAt at = [&](double f) {
    Pose p = sample(m.keys, f, clip.frames, clip.loops);
    if (m.overlay) m.overlay(p, f);
    return p;
  };
  std::vector<Pose> out;
  out.reserve(static_cast<std::size_t>(clip.frames));
  for (int i = 0; i < clip.frames; ++i) out.push_back(with_follow_through(at, static_cast<double>(i), clip.loops));
  return out;
}

}  // namespace pemo::art
