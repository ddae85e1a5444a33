#include "companion/pet_hit_zones.hpp"

#include "sensing/perch_state.hpp"

namespace pemo::companion {

namespace {

// A box with inclusive limits.
struct Box {
  double left, right, top, bottom;

  [[nodiscard]] bool holds(double dx, double dy) const {
    return left <= dx && dx <= right && top <= dy && dy <= bottom;
  }
};

struct Layout {
  Box bubble, body, tail;
};

// Perched, the character sits lower in its window (its feet hang over the rim), so every box moves.
constexpr Layout kStandingZones{{8, 172, 2, 42}, {28, 154, 22, 202}, {18, 78, 90, 188}};
constexpr Layout kPerchedZones{{8, 172, 4, 44}, {34, 152, 42, 179}, {18, 74, 92, 179}};
constexpr Box kWindow{0, sensing::kPetWidth, 0, sensing::kPetHeight};

}  // namespace

PetHit hit_test_pet(double dx, double dy, bool perched, bool bubble_shown) {
  const Layout& layout = perched ? kPerchedZones : kStandingZones;
  if (bubble_shown && layout.bubble.holds(dx, dy)) return {true, true};
  const bool on_character = layout.body.holds(dx, dy) || layout.tail.holds(dx, dy);
  return {kWindow.holds(dx, dy) && on_character, false};
}

}  // namespace pemo::companion
