// Rasters handed between the painters and the file writers: straight (not premultiplied)
// RGBA, rows top to bottom, no padding.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace pemo::art {

struct Raster {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// A cairo ARGB32 surface (premultiplied, native byte order) as straight RGBA.
[[nodiscard]] Raster to_raster(cairo_surface_t* surface);

// Straight RGBA back into a premultiplied cairo surface (the caller destroys it).
[[nodiscard]] cairo_surface_t* to_surface(const Raster& raster);

// The alpha of an A8 surface, one byte per pixel.
[[nodiscard]] std::vector<std::uint8_t> alpha_of(cairo_surface_t* surface);

}  // namespace pemo::art
