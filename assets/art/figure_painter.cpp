#include "figure_painter.hpp"

#include "body_painter.hpp"
#include "clip_catalogue.hpp"
#include "costume_painter.hpp"
#include "face_painter.hpp"
#include "prop_painter.hpp"
#include "rig_geometry.hpp"
#include "tail_painter.hpp"

namespace pemo::art {

namespace {

void paint_head_group(cairo_t* cr, const Pose& p, const Skin& skin) {
  cairo_save(cr);
  apply_head_frame(cr, p);
  paint_ears(cr, p);
  paint_head(cr);
  paint_face(cr, face_of(p));
  paint_bow(cr, skin);
  cairo_restore(cr);
}

}  // namespace

void paint_occluders(cairo_t* cr, const Pose& p, const Skin& skin) {
  if (p.tail_front) paint_tail(cr, p);
  paint_prop(cr, p);
  if (p.arm_l_front) paint_arm(cr, p, true, skin);
  if (p.arm_r_front) paint_arm(cr, p, false, skin);
  paint_pen(cr, p);
  paint_sleep_bubble(cr, p);
}

void paint_figure(cairo_t* cr, const Pose& p, const Skin& skin) {
  cairo_save(cr);
  if (p.cut_y < kStageHeight) {
    // Just below the cut the box's edge covers it; nothing of her shows further down.
    cairo_rectangle(cr, 0, 0, kStageWidth, p.cut_y + 1.0);
    cairo_clip(cr);
  }
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, kStageWidth, p.cut_y);
  cairo_clip(cr);
  if (!p.tail_front) paint_tail(cr, p);
  if (!p.arm_l_front) paint_arm(cr, p, true, skin);
  if (!p.arm_r_front) paint_arm(cr, p, false, skin);
  paint_feet(cr, p);
  paint_torso(cr, p);
  paint_garment(cr, p, skin);
  paint_head_group(cr, p, skin);
  cairo_restore(cr);
  if (p.cut_y < kStageHeight) paint_rim_ledge(cr, p);
  paint_occluders(cr, p, skin);  // her paws rest on the edge
  cairo_restore(cr);
}

}  // namespace pemo::art
