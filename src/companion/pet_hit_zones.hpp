// Where a point falls on the pet window: the speech bubble, or the character's body or tail, in
// either of its two layouts (standing, or perched on the rim of an input box). Offsets are logical
// pixels from the window's top-left corner, dx to the right and dy downwards.
#pragma once

namespace pemo::companion {

struct PetHit {
  bool hit = false;        // the point touches the character (or its bubble)
  bool on_bubble = false;  // the point lies in the bubble, which wins over the body beneath it
};

// A non-finite offset touches nothing.
[[nodiscard]] PetHit hit_test_pet(double dx, double dy, bool perched, bool bubble_shown);

}  // namespace pemo::companion
