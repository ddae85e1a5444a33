#include "strip_renderer.hpp"

#include <algorithm>

#include "clip_catalogue.hpp"
#include "figure_painter.hpp"

namespace pemo::art {

Raster render_strip(const std::vector<Pose>& poses, const Skin& skin) {
  const int frames = static_cast<int>(poses.size());
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frames * kFrameWidth, kFrameHeight);
  cairo_t* cr = cairo_create(s);
  for (int i = 0; i < frames; ++i) {
    cairo_save(cr);
    cairo_rectangle(cr, i * kFrameWidth, 0, kFrameWidth, kFrameHeight);
    cairo_clip(cr);
    cairo_translate(cr, i * kFrameWidth, 0);
    cairo_scale(cr, 2, 2);
    paint_figure(cr, poses[static_cast<std::size_t>(i)], skin);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  Raster out = to_raster(s);
  cairo_surface_destroy(s);
  return out;
}

Raster frame_of(const Raster& strip, int index) {
  Raster out{kFrameWidth, kFrameHeight, {}};
  out.rgba.resize(static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 4);
  const auto row_bytes = static_cast<std::size_t>(kFrameWidth) * 4;
  for (int y = 0; y < kFrameHeight; ++y) {
    const auto src = (static_cast<std::size_t>(y) * static_cast<std::size_t>(strip.width) +
                      static_cast<std::size_t>(index) * kFrameWidth) *
                     4;
    std::copy_n(strip.rgba.begin() + static_cast<std::ptrdiff_t>(src), row_bytes,
                out.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row_bytes));
  }
  return out;
}

}  // namespace pemo::art
