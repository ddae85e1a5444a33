// Which part of the character a pat touched, from the press's offset inside the pet window.
#pragma once

#include "ipc/pet_payloads.hpp"

namespace pemo::companion {

[[nodiscard]] ipc::PatZone classify_pat_zone(double dx, double dy, bool perched);

}  // namespace pemo::companion
