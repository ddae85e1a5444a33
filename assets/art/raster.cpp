#include "raster.hpp"

#include <cstring>

namespace pemo::art {

Raster to_raster(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  Raster out;
  out.width = cairo_image_surface_get_width(surface);
  out.height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const auto w = static_cast<std::size_t>(out.width);
  out.rgba.resize(w * static_cast<std::size_t>(out.height) * 4);
  for (int y = 0; y < out.height; ++y) {
    const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint8_t* dst = out.rgba.data() + static_cast<std::size_t>(y) * w * 4;
    for (std::size_t x = 0; x < w; ++x) {
      std::uint32_t px = 0;
      std::memcpy(&px, row + x * 4, 4);
      const std::uint32_t a = px >> 24;
      if (a == 0) {
        std::memset(dst + x * 4, 0, 4);
        continue;
      }
      const auto unpremultiply = [a](std::uint32_t c) { return static_cast<std::uint8_t>((c * 255 + a / 2) / a); };
      dst[x * 4 + 0] = unpremultiply((px >> 16) & 0xFF);
      dst[x * 4 + 1] = unpremultiply((px >> 8) & 0xFF);
      dst[x * 4 + 2] = unpremultiply(px & 0xFF);
      dst[x * 4 + 3] = static_cast<std::uint8_t>(a);
    }
  }
  return out;
}

// Straight RGBA back into a premultiplied cairo surface.
cairo_surface_t* to_surface(const Raster& r) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.width, r.height);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      const std::uint8_t* px =
          r.rgba.data() +
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(r.width) + static_cast<std::size_t>(x)) * 4;
      const std::uint32_t a = px[3];
      const auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      const std::uint32_t v = (a << 24) | (pre(px[0]) << 16) | (pre(px[1]) << 8) | pre(px[2]);
      std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, &v, 4);
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

std::vector<std::uint8_t> alpha_of(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    std::memcpy(out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                data + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(w));
  }
  return out;
}

}  // namespace pemo::art
