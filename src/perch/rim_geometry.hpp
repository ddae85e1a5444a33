// Where along and around an input box the pet can sit: the span of its rim, the side it takes
// when there is no room above the box, and the part of the pet window that is its body.
#pragma once

#include <optional>
#include <string_view>

#include "sensing/perch_state.hpp"

namespace pemo::perch {

// The pet-centre x values along a box's rim; lo <= hi for every finite box.
struct RimSpan {
  double lo = 0.0;
  double hi = 0.0;
};

[[nodiscard]] RimSpan rim_span(const sensing::InputBox& box);
// The pet-centre x at `ratio` (clamped to 0..1) along the rim.
[[nodiscard]] double rim_x_at(const RimSpan& span, double ratio);
// Where along the rim a pet centre lies, as a ratio 0..1, and the centre clamped onto the rim.
struct RimPlace {
  double centre_x = 0.0;
  double ratio = 0.0;
};
[[nodiscard]] RimPlace place_on_rim(const RimSpan& span, double centre_x);

struct RimSide {
  double x = 0.0;  // pet window position
  double y = 0.0;
  std::string_view source;
};

struct RimSideInput {
  double left = 0.0;
  double right = 0.0;
  double bottom = 0.0;
  double rim_x = 0.0;
  double top = 0.0;
  double window_left = 0.0;
  double window_right = 0.0;
  double work_top = 0.0;
};

// On top of the box when there is room above it, else beside it where its window leaves room,
// else on top pushed down under the work area's top; none when the box is flush under it.
[[nodiscard]] std::optional<RimSide> choose_rim_side(const RimSideInput& in);

// Whether (dx, dy), relative to the pet window's top-left, falls on the perched pet's body.
[[nodiscard]] bool in_perched_body(double dx, double dy);

}  // namespace pemo::perch
