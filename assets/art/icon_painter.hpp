// The program's own icon: her head in the classic costume on a navy badge, drawn for one pixel
// size at a time so the small sizes keep a clear silhouette.
#pragma once

#include "raster.hpp"

namespace pemo::art {

// The icon at `size` x `size` pixels, straight RGBA.
[[nodiscard]] Raster paint_icon(int size);

}  // namespace pemo::art
