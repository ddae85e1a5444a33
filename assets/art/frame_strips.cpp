#include "frame_strips.hpp"

#include "clip_catalogue.hpp"
#include "contact_sheet.hpp"

namespace pemo::art {

namespace {

constexpr int kColumns = 8;
constexpr int kCellW = kFrameWidth / 2;
constexpr int kCellH = kFrameHeight / 2;
constexpr int kCaptionH = 16;
constexpr int kTitleH = 24;
constexpr double kStandingBase = 188;

void guides(cairo_t* cr, double x, double y) {
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgba(cr, 0.35, 0.45, 0.6, 0.45);
  cairo_move_to(cr, x, y + kStandingBase + 0.5);
  cairo_rel_line_to(cr, kCellW, 0);
  cairo_move_to(cr, x + kCellW / 2.0 + 0.5, y);
  cairo_rel_line_to(cr, 0, kCellH);
  cairo_stroke(cr);
}

}  // namespace

const std::vector<std::string_view>& reviewed_clips() {
  static const std::vector<std::string_view> clips{"walk_loop", "stretch_break_single", "groom_ear_single",
                                                   "dizzy_single", "peeking_loop"};
  return clips;
}

std::expected<void, std::string> write_frame_sheet(const std::filesystem::path& png, std::string_view title,
                                                   const Raster& strip) {
  const int frames = strip.width / kFrameWidth;
  const int rows = (frames + kColumns - 1) / kColumns;
  cairo_surface_t* sheet =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kColumns * kCellW, kTitleH + rows * (kCellH + kCaptionH));
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.93, 0.95, 0.97);
  cairo_paint(cr);
  label(cr, 8, 17, title, 14);
  cairo_surface_t* source = to_surface(strip);
  for (int f = 0; f < frames; ++f) {
    const double x = (f % kColumns) * kCellW;
    const double y = kTitleH + (f / kColumns) * (kCellH + kCaptionH);
    cairo_rectangle(cr, x, y, kCellW, kCellH);
    const double shade = f % 2 == 0 ? 0.84 : 0.88;
    cairo_set_source_rgb(cr, shade, shade + 0.03, shade + 0.06);
    cairo_fill(cr);
    guides(cr, x, y);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, kCellW, kCellH);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 0.5, 0.5);
    cairo_set_source_surface(cr, source, -f * kFrameWidth, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_restore(cr);
    label(cr, x + 4, y + kCellH + 12, "frame " + std::to_string(f), 10);
  }
  cairo_surface_destroy(source);
  cairo_destroy(cr);
  std::error_code ec;
  std::filesystem::create_directories(png.parent_path(), ec);
  const cairo_status_t status = cairo_surface_write_to_png(sheet, png.c_str());
  cairo_surface_destroy(sheet);
  if (status != CAIRO_STATUS_SUCCESS) {
    return std::unexpected("cannot write " + png.string() + ": " + cairo_status_to_string(status));
  }
  return {};
}

}  // namespace pemo::art
