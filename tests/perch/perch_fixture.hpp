// Shared pieces of the perch tests: a box, the evaluation a probe pass would give for it, and a
// perched state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "perch/perch_evaluation.hpp"
#include "sensing/perch_state.hpp"

namespace pemo::perch::test {

inline constexpr sensing::Instant kT0 = 100 * sensing::kSecond;
inline constexpr std::uint32_t kWindow = 5;

// A 400 px box at y 500..540 in window `window`: the pet sits on top at y 320.
inline sensing::InputBox box_in(std::uint32_t window = kWindow, double top = 500.0) {
  return {100.0, 500.0, top, top + 40.0, window};
}

inline sensing::PerchTarget target_on(const sensing::InputBox& box, std::string app = "editor") {
  return {box, std::move(app), "input_box", 100.0 + 48.0 + 0.78 * 296.0 - 94.0, box.top - 180.0};
}

// What an evaluation of a box with this confidence answers.
inline PerchEvaluation saw(const sensing::InputBox& box, std::uint8_t confidence, std::string app = "editor") {
  return {target_on(box, std::move(app)), box.window_id, false, true, confidence};
}

// A probe that did not answer in time.
inline PerchEvaluation missed(std::uint32_t window = kWindow) { return {std::nullopt, window, false, false, 0}; }
// A definite "no input here" (a terminal, a password field).
inline PerchEvaluation no_input(std::uint32_t window = kWindow) { return {std::nullopt, window, false, true, 0}; }
// The focus sits in a popup of the box.
inline PerchEvaluation in_popup(std::uint32_t window = kWindow) { return {std::nullopt, window, true, true, 0}; }

inline sensing::PerchState resting() {
  sensing::PerchState s;
  s.resting_position = sensing::Point{900.0, 600.0};
  s.position = sensing::Point{900.0, 600.0};
  return s;
}

inline sensing::PerchState perched_at(sensing::Instant anchor, const sensing::InputBox& box = box_in()) {
  sensing::PerchState s = resting();
  s.current_target = target_on(box);
  s.position = sensing::Point{s.current_target->x, s.current_target->y};
  s.last_input_box = box;
  s.anchor_at = anchor;
  return s;
}

}  // namespace pemo::perch::test
