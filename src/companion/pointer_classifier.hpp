// The pet's pointer classifier: on every pass of the companion loop, the buttons and the pointer
// over the pet window become gestures (a press, a drag and its drop, a click on the body or the
// bubble, a pat, a long press for the quick menu) or a request to hold the perch while the pointer
// rests on the perched character. The loop acts on the answer; this only decides.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "companion/loop_time.hpp"
#include "companion/pet_payloads.hpp"

namespace pemo::companion {

inline constexpr double kDragThreshold = 5.5;         // logical px, standing
inline constexpr double kPerchedDragThreshold = 6.5;  // perched: a press on a moving rim wobbles more
inline constexpr Nanos kLongPress = millis(340);
inline constexpr Nanos kClickLimit = millis(1'600);
inline constexpr double kClickSlack = 24.0;  // a click may end this far outside the window

struct PetGestureState {
  std::optional<Instant> press_at;  // none: no press
  double press_x = 0.0;
  double press_y = 0.0;
  double press_dx = 0.0;  // the press's offset inside the pet window
  double press_dy = 0.0;
  double max_distance = 0.0;     // farthest the pointer went from the press point
  bool secondary_press = false;  // the right button alone
  bool alt_seen = false;
  bool perched_at_press = false;
  bool on_bubble = false;
  bool drag_started = false;
  bool cancelled = false;     // yields no click: a long press fired, or a drag from elsewhere took over
  bool buttons_down = false;  // at the previous pass
};

enum class PetGestureCode : std::uint8_t {
  none,
  hold,  // a press is under way, or the pointer rests on the perched character: hold the perch
  press,
  drag,  // x, y: the window's new top-left
  drop,  // x, y: where the window lands
  body_click,
  bubble_click,
  pat,         // zone
  long_press,  // open the quick menu
};

struct PetGesture {
  PetGestureCode code = PetGestureCode::none;
  companion::PatZone zone = companion::PatZone::head;
  double x = 0.0;
  double y = 0.0;
  bool operator==(const PetGesture&) const = default;
};

// The pointer as read on this pass, in logical pixels.
struct PetPointer {
  double x = 0.0;
  double y = 0.0;
  bool left_down = false;
  bool right_down = false;
  bool alt_down = false;
};

// The pet window as the loop sees it on this pass.
struct PetScene {
  double pet_x = 0.0;  // the window's logical top-left
  double pet_y = 0.0;
  bool perched = false;
  bool foreign_drag = false;  // a drag of the pet that the classifier did not start
  bool pet_shown = false;
  bool bubble_shown = false;
};

// The two desktop questions asked when a press begins, at the pointer's logical position: does the
// optimizer panel lie over it, and is the pet the top window there (this process's pid is bound in)?
struct PetWindowQueries {
  std::function<bool(double x, double y)> point_in_optimizer_rect;
  std::function<bool(double x, double y)> is_pet_unobscured;
};

[[nodiscard]] PetGesture classify_pet_pointer(PetGestureState& s, Instant now, const PetPointer& p,
                                              const PetScene& scene, const PetWindowQueries& queries);

}  // namespace pemo::companion
