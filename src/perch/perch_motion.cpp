#include "perch/perch_motion.hpp"

#include <algorithm>
#include <cmath>

namespace pemo::perch {

namespace {

constexpr double kFollowThreshold = 2.2;
constexpr double kHopThreshold = 3.5;
constexpr double kSpringOmegaX = 48.0;
constexpr double kSpringOmegaUp = 68.0;
constexpr double kSpringOmegaDown = 38.0;
constexpr double kSettleOffset = 0.35;
constexpr double kSettleVelocity = 12.0;
constexpr double kShortestTween = 0.08;

double distance(sensing::Point a, sensing::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

void start_tween(sensing::PerchState& s, sensing::Point from, sensing::Point to, double duration, double hop) {
  s.spring_mode = false;
  s.spring_velocity_x = 0.0;
  s.spring_velocity_y = 0.0;
  s.motion_from = from;
  s.motion_to = to;
  s.motion_progress = from == to ? 1.0 : 0.0;
  s.motion_duration = duration;
  s.hop_height = hop;
}

void start_spring(sensing::PerchState& s, sensing::Point from, sensing::Point to) {
  s.position = from;
  s.motion_from = from;
  s.motion_to = to;
  s.spring_mode = true;
  s.spring_omega_y = from.y > to.y ? kSpringOmegaUp : kSpringOmegaDown;
  s.hop_height = 0.0;
  s.motion_progress = 0.0;
}

bool too_small(const sensing::PerchState& s, sensing::Point to, bool follow) {
  const double threshold = follow ? kFollowThreshold : kHopThreshold;
  if (s.motion_to) return distance(*s.motion_to, to) < threshold;
  return s.position && distance(*s.position, to) < threshold;
}

struct Axis {
  double value;
  double velocity;
  bool settled;
};

bool at_rest(double offset, double velocity) {
  return std::abs(offset) < kSettleOffset && std::abs(velocity) < kSettleVelocity;
}

// One exact step of a critically damped spring towards `target`.
Axis spring_axis(double current, double target, double velocity, double omega, double dt) {
  const double d = current - target;
  if (at_rest(d, velocity)) return {target, 0.0, true};
  const double t = std::clamp(dt, 0.0005, 0.25);
  const double e = std::exp(-omega * t);
  const double m = (omega * d + velocity) * t;
  const double value = target + (d + m) * e;
  const double v = (velocity - omega * m) * e;
  if (at_rest(value - target, v)) return {target, 0.0, true};
  return {value, v, false};
}

sensing::Point finish_move(sensing::PerchState& s) {
  const sensing::Point to = *s.motion_to;
  s.position = to;
  stop_perch_motion(s);
  return to;
}

std::optional<sensing::Point> step_spring(sensing::PerchState& s, double dt) {
  const sensing::Point to = *s.motion_to;
  const sensing::Point c = s.position ? *s.position : s.motion_from ? *s.motion_from : to;
  const Axis x = spring_axis(c.x, to.x, s.spring_velocity_x, kSpringOmegaX, dt);
  const Axis y = spring_axis(c.y, to.y, s.spring_velocity_y, s.spring_omega_y, dt);
  if (x.settled && y.settled) return finish_move(s);
  s.spring_velocity_x = x.velocity;
  s.spring_velocity_y = y.velocity;
  s.position = sensing::Point{x.value, y.value};
  return s.position;
}

std::optional<sensing::Point> step_tween(sensing::PerchState& s, double dt) {
  if (!s.motion_from) return std::nullopt;
  const double p = std::min(1.0, s.motion_progress + dt / std::max(s.motion_duration, kShortestTween));
  s.motion_progress = p;
  if (p >= 1.0) return finish_move(s);
  const sensing::Point from = *s.motion_from;
  const sensing::Point to = *s.motion_to;
  const double u = 1.0 - p;
  const double ease = 1.0 - u * u * u;
  s.position =
      sensing::Point{from.x + (to.x - from.x) * ease, from.y + (to.y - from.y) * ease + 4.0 * s.hop_height * p * u};
  return s.position;
}

}  // namespace

void stop_perch_motion(sensing::PerchState& s) {
  s.motion_to.reset();
  s.spring_mode = false;
  s.spring_velocity_x = 0.0;
  s.spring_velocity_y = 0.0;
}

void start_perch_move(sensing::PerchState& s, sensing::Point to, bool follow) {
  if (too_small(s, to, follow)) return;
  sensing::Point from = s.position ? *s.position : s.resting_position ? *s.resting_position : to;
  const double dist = distance(from, to);
  if (!follow) {
    const bool first = !s.current_target;
    start_tween(s, from, to, first ? 0.22 : 0.18, first ? -12.0 : -4.0);
    return;
  }
  if (s.current_target && std::abs(s.current_target->x - to.x) <= 64.0) {
    if (s.current_target->y - to.y <= 180.0) {
      start_spring(s, from, to);
      return;
    }
    // Far above: take the new height at once and slide sideways.
    from = sensing::Point{from.x, std::min(from.y, to.y)};
    s.position = from;
    start_tween(s, from, to, kShortestTween, 0.0);
    return;
  }
  start_tween(s, from, to, dist < 240.0 ? 0.12 : 0.16, 0.0);
}

std::optional<sensing::Point> step_perch_motion(sensing::PerchState& s, double dt) {
  if (!s.motion_to) return std::nullopt;
  return s.spring_mode ? step_spring(s, dt) : step_tween(s, dt);
}

}  // namespace pemo::perch
