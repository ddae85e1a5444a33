#include "face_sheet.hpp"

#include <algorithm>
#include <cmath>

#include "face_painter.hpp"
#include "figure_painter.hpp"
#include "shapes.hpp"
#include "skin.hpp"

namespace pemo::art {

namespace {

constexpr int kTileW = static_cast<int>(kTileWidth);
constexpr int kTileH = static_cast<int>(kTileHeight);
constexpr int kGap = 2;                // sheet pixels between packed masks
constexpr std::uint8_t kVisible = 24;  // alpha below this covers nothing that shows

// The face patch's coverage of the tile, one byte per unit.
const std::vector<std::uint8_t>& patch_alpha() {
  static const std::vector<std::uint8_t> kPatch = [] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, kTileW, kTileH);
    cairo_t* cr = cairo_create(s);
    cairo_translate(cr, -kTileLeft, -kTileTop);
    paint_face_patch(cr);
    cairo_destroy(cr);
    std::vector<std::uint8_t> a = alpha_of(s);
    cairo_surface_destroy(s);
    return a;
  }();
  return kPatch;
}

// Grows the shape by one unit so a small gaze shift of the tile cannot uncover an edge.
std::vector<std::uint8_t> dilate(const std::vector<std::uint8_t>& a) {
  std::vector<std::uint8_t> out(a.size());
  for (int y = 0; y < kTileH; ++y) {
    for (int x = 0; x < kTileW; ++x) {
      std::uint8_t m = 0;
      for (int yy = std::max(0, y - 1); yy <= std::min(kTileH - 1, y + 1); ++yy) {
        for (int xx = std::max(0, x - 1); xx <= std::min(kTileW - 1, x + 1); ++xx) {
          m = std::max(m, a[static_cast<std::size_t>(yy * kTileW + xx)]);
        }
      }
      out[static_cast<std::size_t>(y * kTileW + x)] = m;
    }
  }
  return out;
}

}  // namespace

std::optional<FaceMask> occluder_mask(const Pose& p) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, kTileW, kTileH);
  cairo_t* cr = cairo_create(s);
  // Tile units: the anchor sits at (26, 4); undo the head's turn and position.
  cairo_translate(cr, -kTileLeft, -kTileTop);
  cairo_rotate(cr, -radians(p.head_angle));
  cairo_translate(cr, -p.head_x, -p.head_y);
  cairo_rectangle(cr, 0, 0, 180, p.cut_y);
  cairo_clip(cr);
  paint_occluders(cr, p, skins()[0]);
  cairo_destroy(cr);
  std::vector<std::uint8_t> a = dilate(alpha_of(s));
  cairo_surface_destroy(s);
  const auto& patch = patch_alpha();
  int x0 = kTileW, y0 = kTileH, x1 = -1, y1 = -1;
  for (int y = 0; y < kTileH; ++y) {
    for (int x = 0; x < kTileW; ++x) {
      const auto i = static_cast<std::size_t>(y * kTileW + x);
      a[i] = static_cast<std::uint8_t>((a[i] * patch[i] + 127) / 255);
      if (a[i] < kVisible) {
        a[i] = 0;
        continue;
      }
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return std::nullopt;
  FaceMask m;
  m.dx = x0 + static_cast<int>(kTileLeft);
  m.dy = y0 + static_cast<int>(kTileTop);
  m.w = x1 - x0 + 1;
  m.h = y1 - y0 + 1;
  m.alpha.reserve(static_cast<std::size_t>(m.w * m.h));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) m.alpha.push_back(a[static_cast<std::size_t>(y * kTileW + x)]);
  }
  return m;
}

namespace {

double round2(double v) { return std::round(v * 100.0) / 100.0; }

// Shelf packing in index order, left to right, top to bottom.
std::expected<void, std::string> pack(std::vector<FaceMask>& masks) {
  int x = 0;
  int y = kMaskAreaTop;
  int row = 0;
  for (auto& m : masks) {
    if (x + m.w > kFaceSheetWidth) {
      x = 0;
      y += row + kGap;
      row = 0;
    }
    if (y + m.h > kFaceSheetHeight) {
      return std::unexpected("the face sheet has no room for mask " + std::to_string(&m - masks.data()));
    }
    m.sheet_x = x;
    m.sheet_y = y;
    x += m.w + kGap;
    row = std::max(row, m.h);
  }
  return {};
}

}  // namespace

std::expected<FaceLayoutData, std::string> build_face_layout(const std::vector<std::vector<Pose>>& clip_poses) {
  FaceLayoutData out;
  for (const auto& poses : clip_poses) {
    std::vector<FrameFace> frames;
    for (const Pose& p : poses) {
      FrameFace f{round2(p.head_x), round2(p.head_y), round2(p.head_angle), round2(p.cut_y), std::nullopt};
      if (auto m = occluder_mask(p)) {
        f.mask = out.masks.size();
        out.masks.push_back(std::move(*m));
      }
      frames.push_back(f);
    }
    out.clips.push_back(std::move(frames));
  }
  if (auto packed = pack(out.masks); !packed) return std::unexpected(packed.error());
  return out;
}

Raster render_face_sheet(const FaceLayoutData& layout) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFaceSheetWidth, kFaceSheetHeight);
  cairo_t* cr = cairo_create(s);
  for (std::size_t i = 0; i < kMoods.size(); ++i) {
    cairo_save(cr);
    cairo_rectangle(cr, static_cast<double>(i) * kTilePixelsW, 0, kTilePixelsW, kTilePixelsH);
    cairo_clip(cr);
    cairo_translate(cr, static_cast<double>(i) * kTilePixelsW, 0);
    cairo_scale(cr, 2, 2);
    cairo_translate(cr, -kTileLeft, -kTileTop);
    paint_face_patch(cr);
    paint_face(cr, mood_face(i));
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  Raster sheet = to_raster(s);
  cairo_surface_destroy(s);
  // Mask shapes are pure coverage: white with the shape's alpha.
  for (const auto& m : layout.masks) {
    for (int y = 0; y < m.h; ++y) {
      for (int x = 0; x < m.w; ++x) {
        const std::uint8_t a = m.alpha[static_cast<std::size_t>(y * m.w + x)];
        const auto at =
            (static_cast<std::size_t>(m.sheet_y + y) * kFaceSheetWidth + static_cast<std::size_t>(m.sheet_x + x)) * 4;
        sheet.rgba[at + 0] = a ? 255 : 0;
        sheet.rgba[at + 1] = a ? 255 : 0;
        sheet.rgba[at + 2] = a ? 255 : 0;
        sheet.rgba[at + 3] = a;
      }
    }
  }
  return sheet;
}

}  // namespace pemo::art
