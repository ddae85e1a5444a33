#include "prop_timeline.hpp"

#include <cairo.h>

#include "clip_catalogue.hpp"
#include "core/json_write.hpp"
#include "prop_painter.hpp"

namespace pemo::art {

namespace {

constexpr std::uint8_t kDrawn = 64;  // coverage that counts as a drawn pixel, as the checks count

std::string_view prop_name(Prop prop) {
  switch (prop) {
    case Prop::notebook:
    case Prop::open_notebook:
      return "notebook";
    case Prop::mug:
      return "mug";
    case Prop::wand:
      return "wand";
    case Prop::none:
      break;
  }
  return "";
}

// The prop alone, drawn as the frame draws it (sheet scale, clipped to the frame).
std::uint64_t prop_pixels(const Pose& p) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, kFrameWidth, kFrameHeight);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, 2, 2);
  if (p.cut_y < kStageHeight) {
    cairo_rectangle(cr, 0, 0, kStageWidth, p.cut_y);
    cairo_clip(cr);
  }
  paint_prop(cr, p);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  std::uint64_t count = 0;
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) count += data[y * stride + x] >= kDrawn ? 1 : 0;
  }
  cairo_surface_destroy(s);
  return count;
}

void write_frame(core::json::Writer& w, const Pose& p) {
  w.begin_object();
  w.key("prop");
  if (p.prop == Prop::none) {
    w.null();
  } else {
    w.string(prop_name(p.prop));
  }
  w.key("prop_pixels").u64(p.prop == Prop::none ? 0 : prop_pixels(p));
  w.key("prop_at").begin_array().f64(p.prop_x).f64(p.prop_y).end_array();
  w.key("pen").boolean(p.pen);
  w.key("feet").begin_array().f64(p.foot_lx).f64(p.foot_ly).f64(p.foot_rx).f64(p.foot_ry).end_array();
  w.end_object();
}

}  // namespace

std::string prop_timeline(const std::vector<ClipFrames>& clips) {
  core::json::Writer w(core::json::Style::pretty);
  w.begin_object().key("clips").begin_object();
  for (const ClipFrames& c : clips) {
    w.key(c.clip).begin_array();
    for (const Pose& p : *c.poses) write_frame(w, p);
    w.end_array();
  }
  w.end_object().end_object();
  return w.take();
}

}  // namespace pemo::art
