#include "contact_sheet.hpp"

#include <cstring>

#include <fontconfig/fontconfig.h>

#include "clip_catalogue.hpp"
#include "face_sheet.hpp"
#include "skin.hpp"

namespace pemo::art {

namespace {

constexpr int kColumns = 12;
constexpr int kCellW = 180;
constexpr int kCellH = 220;
constexpr int kLabelH = 16;
constexpr int kHeaderH = 26;

}  // namespace

void label(cairo_t* cr, double x, double y, std::string_view text, double size) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_set_source_rgb(cr, 0.2, 0.24, 0.3);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, std::string(text).c_str());
}

int contact_frame(int frames) { return frames / 2; }

std::expected<void, std::string> write_contact_sheet(const std::filesystem::path& png,
                                                     const std::vector<ContactCell>& cells, const Raster& faces) {
  constexpr int rows = (static_cast<int>(kClipCount) + kColumns - 1) / kColumns;
  constexpr int block = kHeaderH + rows * (kCellH + kLabelH);
  const int height = static_cast<int>(kSkinCount) * block + kHeaderH + kTilePixelsH * 2 + 10;
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kColumns * kCellW, height);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.93, 0.95, 0.97);
  cairo_paint(cr);
  for (std::size_t s = 0; s < kSkinCount; ++s) {
    label(cr, 8, static_cast<double>(s) * block + 19, skins()[s].name, 15);
  }
  for (const ContactCell& c : cells) {
    const int col = static_cast<int>(c.clip) % kColumns;
    const int row = static_cast<int>(c.clip) / kColumns;
    const double x = col * kCellW;
    const double y = static_cast<double>(c.skin) * block + kHeaderH + row * (kCellH + kLabelH);
    cairo_rectangle(cr, x, y, kCellW, kCellH);
    const double shade = (col + row) % 2 == 0 ? 0.86 : 0.9;
    cairo_set_source_rgb(cr, shade, shade + 0.02, shade + 0.05);
    cairo_fill(cr);
    cairo_surface_t* frame = to_surface(c.frame);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 0.5, 0.5);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(frame);
    label(cr, x + 4, y + kCellH + 12, clip_catalogue()[c.clip].name, 10);
  }
  const double faces_y = static_cast<double>(kSkinCount) * block;
  label(cr, 8, faces_y + 19, "face tiles: calm, curious, playful, focused, caring, sleepy", 15);
  cairo_surface_t* tiles = to_surface(faces);
  cairo_save(cr);
  cairo_translate(cr, 0, faces_y + kHeaderH);
  cairo_rectangle(cr, 0, 0, kFaceSheetWidth * 2, kTilePixelsH * 2);
  cairo_clip(cr);
  cairo_scale(cr, 2, 2);
  cairo_set_source_surface(cr, tiles, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(tiles);
  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(sheet, png.c_str());
  cairo_surface_destroy(sheet);
  // The labels made cairo load fonts; hand its and fontconfig's caches back so leak checks
  // stay quiet (the sheet is written last, nothing draws text after it).
  cairo_debug_reset_static_data();
  FcFini();
  if (status != CAIRO_STATUS_SUCCESS) {
    return std::unexpected("cannot write " + png.string() + ": " + cairo_status_to_string(status));
  }
  return {};
}

}  // namespace pemo::art
