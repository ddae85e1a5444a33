// Which part of the character a pat touched, from the press's offset inside the pet window.
#pragma once

#include "companion/pet_payloads.hpp"

namespace pemo::companion {

[[nodiscard]] companion::PatZone classify_pat_zone(double dx, double dy, bool perched);

}  // namespace pemo::companion
