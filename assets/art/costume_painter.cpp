#include "costume_painter.hpp"

#include <cmath>
#include <numbers>
#include <vector>

#include "rig_geometry.hpp"

namespace pemo::art {

namespace {

constexpr double kGarmentOutline = 1.1;

std::vector<Pt> mirrored(const std::vector<Pt>& right) {
  std::vector<Pt> pts = right;
  for (auto it = right.rbegin(); it != right.rend(); ++it) pts.push_back({-it->x, it->y});
  return pts;
}

void fill_cloth(cairo_t* cr, const Skin& skin) {
  fill_shaded(cr, mix(skin.garment, hex(0xFFFFFF), 0.12), skin.garment_shade, {-20, -68}, {22, -4},
              darker(skin.garment_shade, 0.35), kGarmentOutline);
}

void round_collar(cairo_t* cr, const Skin& skin) {
  for (const double side : {-1.0, 1.0}) {
    cairo_move_to(cr, 0, -70.5);
    cairo_curve_to(cr, side * 6, -71.5, side * 13.5, -70, side * 14.5, -66);
    cairo_curve_to(cr, side * 14, -61.5, side * 8, -59.5, side * 2.5, -61.5);
    cairo_close_path(cr);
    fill_shaded(cr, skin.lining, mix(skin.lining, skin.garment_shade, 0.25), {0, -72}, {side * 12, -60},
                darker(skin.lining, 0.45), 0.9);
  }
}

// Moonlit Academy: a short navy cape open at the front, cream collar, gold star brooch.
void classic_garment(cairo_t* cr, const Skin& skin) {
  for (const double side : {-1.0, 1.0}) {
    const std::vector<Pt> flap{{side * 3, -69},    {side * 15, -67},  {side * 24, -54},
                               {side * 28.5, -37}, {side * 24, -33},  {side * 18, -36},
                               {side * 12, -33},   {side * 6.5, -40}, {side * 4, -55}};
    smooth_closed_path(cr, flap);
    fill_cloth(cr, skin);
    // Gold piping along the hem.
    cairo_move_to(cr, side * 27.4, -36.6);
    cairo_curve_to(cr, side * 22, -31.6, side * 17, -37, side * 12, -33.6);
    cairo_curve_to(cr, side * 9, -35, side * 7, -38, side * 6.6, -40);
    set_colour(cr, skin.trim);
    cairo_set_line_width(cr, 1.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
  for (const Pt dot : {Pt{-18, -50}, Pt{20, -45}, Pt{-22, -41}}) {
    star_path(cr, dot.x, dot.y, 1.3, 0.45);
    set_colour(cr, skin.trim, 0.8);
    cairo_fill(cr);
  }
  round_collar(cr, skin);
  star_path(cr, 0, -62.5, 4.3, 0.45);
  fill_shaded(cr, hex(0xFFE9A0), skin.trim, {-3, -66}, {3, -59}, darker(skin.trim, 0.5), 0.7);
}

void cloud(cairo_t* cr, double x, double y, double s) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, 2.2 * s, std::numbers::pi, 2 * std::numbers::pi);
  cairo_arc(cr, x + 3.0 * s, y - 0.6 * s, 2.4 * s, std::numbers::pi, 2 * std::numbers::pi);
  cairo_arc(cr, x + 6.0 * s, y, 2.0 * s, std::numbers::pi, 2 * std::numbers::pi);
}

// Celadon Cranes: a long robe with crossed lapels, a sash, and cranes among clouds at the hem.
void qingci_garment(cairo_t* cr, const Skin& skin) {
  const std::vector<Pt> robe = mirrored({{3, -70}, {15, -66}, {21, -52}, {24.5, -30}, {27, -9}, {20, -4.5}, {8, -5}});
  smooth_closed_path(cr, robe);
  fill_cloth(cr, skin);
  cairo_save(cr);
  smooth_closed_path(cr, robe);
  cairo_clip(cr);
  // Pale band and motifs along the hem.
  cairo_rectangle(cr, -30, -13, 60, 10);
  set_colour(cr, skin.lining, 0.35);
  cairo_fill(cr);
  cloud(cr, -20, -15, 0.9);
  cloud(cr, 6, -18, 0.8);
  set_colour(cr, skin.lining, 0.9);
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);
  // A crane in flight: body, wings and long neck in a few strokes.
  cairo_move_to(cr, -6, -25);
  cairo_curve_to(cr, -3, -29, 1, -29.5, 3, -27);
  cairo_move_to(cr, -2.5, -27.4);
  cairo_curve_to(cr, -5.5, -33, -9.5, -33.5, -12, -32);
  cairo_move_to(cr, 0.5, -27.8);
  cairo_curve_to(cr, 2.5, -33.5, 6.5, -35, 9.5, -34);
  cairo_move_to(cr, 3, -27);
  cairo_line_to(cr, 7.5, -24.5);
  set_colour(cr, skin.lining, 0.85);
  cairo_set_line_width(cr, 1.1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  ellipse_path(cr, 8.1, -24.3, 0.8, 0.8);
  set_colour(cr, hex(0xD65B4F));
  cairo_fill(cr);
  cairo_restore(cr);
  // Crossed lapels, left over right, and the sash.
  cairo_move_to(cr, 9, -69);
  cairo_line_to(cr, -6.5, -43);
  cairo_move_to(cr, -9, -69);
  cairo_line_to(cr, 2, -52);
  set_colour(cr, skin.lining);
  cairo_set_line_width(cr, 3.4);
  cairo_stroke(cr);
  cairo_rectangle(cr, -22.5, -44, 45, 5.5);
  fill_shaded(cr, skin.trim, darker(skin.trim, 0.3), {0, -44}, {0, -38}, darker(skin.trim, 0.5), 0.8);
}

void koi(cairo_t* cr, double x, double y, double angle, const Skin& skin) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  ellipse_path(cr, 0, 0, 3.4, 1.7);
  cairo_move_to(cr, -3.0, 0);
  cairo_line_to(cr, -5.6, -1.8);
  cairo_line_to(cr, -5.0, 0);
  cairo_line_to(cr, -5.6, 1.8);
  cairo_close_path(cr);
  set_colour(cr, skin.motif);
  cairo_fill(cr);
  ellipse_path(cr, 1.2, -0.3, 1.1, 0.8);
  set_colour(cr, skin.lining);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Koi Lantern: a short festival jacket with gold trim, koi swimming on the red cloth.
void jinli_garment(cairo_t* cr, const Skin& skin) {
  for (const double side : {-1.0, 1.0}) {
    const std::vector<Pt> panel{{side * 2.5, -70},  {side * 15, -67}, {side * 21.5, -52}, {side * 25, -32},
                                {side * 19, -27.5}, {side * 8, -29},  {side * 3.5, -45}};
    smooth_closed_path(cr, panel);
    fill_cloth(cr, skin);
    cairo_move_to(cr, side * 2.8, -69);
    cairo_curve_to(cr, side * 3.2, -52, side * 4.5, -38, side * 8.2, -29.4);
    cairo_curve_to(cr, side * 13, -27.6, side * 19, -27.6, side * 24.4, -32);
    set_colour(cr, skin.trim);
    cairo_set_line_width(cr, 2.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
  koi(cr, -14, -45, 0.5, skin);
  koi(cr, 15, -38, -2.6, skin);
  koi(cr, 12, -56, 2.9, skin);
  // Gold frog button at the chest.
  for (const double dy : {-58.0, -48.0}) {
    ellipse_path(cr, 0, dy, 2.4, 1.3);
    set_colour(cr, skin.trim);
    cairo_fill(cr);
  }
  round_collar(cr, skin);
}

// Shanhai Star Atlas: a long open cloak with a parchment border and faint constellations.
void shanhai_garment(cairo_t* cr, const Skin& skin) {
  for (const double side : {-1.0, 1.0}) {
    const std::vector<Pt> half{{side * 3, -70},   {side * 16, -67}, {side * 23, -50}, {side * 27, -26},
                               {side * 28.5, -8}, {side * 19, -6},  {side * 11, -8},  {side * 6, -36}};
    smooth_closed_path(cr, half);
    fill_cloth(cr, skin);
    cairo_save(cr);
    smooth_closed_path(cr, half);
    cairo_clip_preserve(cr);
    set_colour(cr, skin.lining);
    cairo_set_line_width(cr, 5.0);
    cairo_stroke(cr);
    cairo_restore(cr);
    smooth_closed_path(cr, half);
    set_colour(cr, darker(skin.garment_shade, 0.35));
    cairo_set_line_width(cr, kGarmentOutline);
    cairo_stroke(cr);
  }
  // Constellations: dots joined by faint lines.
  const std::vector<std::vector<Pt>> groups{{{-20, -52}, {-15, -44}, {-19, -36}, {-13, -28}},
                                            {{14, -55}, {19, -47}, {15, -40}, {21, -31}, {18, -22}}};
  for (const auto& group : groups) {
    for (std::size_t i = 0; i + 1 < group.size(); ++i) {
      cairo_move_to(cr, group[i].x, group[i].y);
      cairo_line_to(cr, group[i + 1].x, group[i + 1].y);
    }
    set_colour(cr, skin.motif, 0.45);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    for (const Pt d : group) {
      ellipse_path(cr, d.x, d.y, 1.05, 1.05);
      set_colour(cr, skin.motif, 0.9);
      cairo_fill(cr);
    }
  }
  // Clasp at the neck.
  ellipse_path(cr, 0, -64, 3.4, 3.4);
  fill_shaded(cr, hex(0xF3DDAA), skin.trim, {-2, -67}, {2, -61}, darker(skin.trim, 0.5), 0.8);
  star_path(cr, 0, -64, 2.2, 0.45);
  set_colour(cr, skin.bow);
  cairo_fill(cr);
}

void bow_loops(cairo_t* cr, Rgb fill, Rgb shade) {
  for (const double side : {-1.0, 1.0}) {
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, side * 4, -6.5, side * 10, -6.8, side * 10.2, -1.5);
    cairo_curve_to(cr, side * 10.4, 3.6, side * 4.5, 4.0, 0, 0);
    cairo_close_path(cr);
    fill_shaded(cr, fill, shade, {side * 2, -6}, {side * 9, 3}, darker(shade, 0.45), 0.9);
  }
}

}  // namespace

void paint_garment(cairo_t* cr, const Pose& p, const Skin& skin) {
  cairo_save(cr);
  apply_body_frame(cr, p);
  switch (skin.id) {
    case SkinId::classic:
      classic_garment(cr, skin);
      break;
    case SkinId::qingci:
      qingci_garment(cr, skin);
      break;
    case SkinId::jinli:
      jinli_garment(cr, skin);
      break;
    case SkinId::shanhai:
      shanhai_garment(cr, skin);
      break;
  }
  cairo_restore(cr);
}

void paint_bow(cairo_t* cr, const Skin& skin) {
  cairo_save(cr);
  cairo_translate(cr, -1.5, -30.0);
  if (skin.id == SkinId::qingci) {
    // Ribbon tails trailing to her left.
    for (const double dx : {-1.0, 1.0}) {
      cairo_move_to(cr, 0, 0);
      cairo_curve_to(cr, -3 + dx, 4, -6 + dx * 2, 6, -4 + dx * 3, 11);
      set_colour(cr, skin.bow);
      cairo_set_line_width(cr, 2.4);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_stroke(cr);
    }
  }
  bow_loops(cr, mix(skin.bow, hex(0xFFFFFF), 0.18), darker(skin.bow, 0.15));
  ellipse_path(cr, 0, -0.6, 2.6, 2.8);
  fill_shaded(cr, mix(skin.bow_knot, hex(0xFFFFFF), 0.3), skin.bow_knot, {-1, -3}, {1, 2}, darker(skin.bow_knot, 0.5),
              0.8);
  if (skin.id == SkinId::jinli) {
    // A tiny lantern on a cord.
    cairo_move_to(cr, -2.0, 1.5);
    cairo_line_to(cr, -5.0, 6.5);
    set_colour(cr, skin.trim);
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
    ellipse_path(cr, -5.4, 9.6, 2.8, 3.3);
    fill_shaded(cr, hex(0xF0573F), hex(0xB8322C), {-7, 6}, {-3, 13}, hex(0x6E1A17), 0.7);
    cairo_rectangle(cr, -7.0, 5.9, 3.2, 1.0);
    cairo_rectangle(cr, -7.0, 12.5, 3.2, 1.0);
    set_colour(cr, skin.trim);
    cairo_fill(cr);
  }
  if (skin.id == SkinId::shanhai || skin.id == SkinId::classic) {
    star_path(cr, 0, -0.6, 1.9, 0.45);
    set_colour(cr, skin.id == SkinId::classic ? hex(0xFFF1C2) : hex(0x274B55));
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

}  // namespace pemo::art
