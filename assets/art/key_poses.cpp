#include "key_poses.hpp"

#include "motion.hpp"

namespace pemo::art {

Pose stand() {
  Pose p;
  p.prop = Prop::notebook;
  p.prop_x = 82.0;
  p.prop_y = 143.0;
  p.prop_angle = -12.0;
  p.paw_lx = 84.0;
  p.paw_ly = 147.0;
  p.paw_rx = 109.5;
  p.paw_ry = 119.5;
  p.tail_angle = 0.0;
  return p;
}

Pose free_stand() {
  Pose p;
  p.paw_lx = 74.0;
  p.paw_ly = 150.0;
  p.paw_rx = 114.0;
  p.paw_ry = 150.0;
  return p;
}

Pose typing() {
  Pose p;
  p.head_y = 92.8;
  p.head_angle = -1.2;
  p.look_y = 0.7;
  p.eye_open = 0.8;
  p.mouth = MouthStyle::smile;
  p.prop = Prop::open_notebook;
  p.prop_x = 93.0;
  p.prop_y = 158.0;
  p.paw_lx = 79.0;
  p.paw_ly = 150.0;
  p.paw_rx = 106.0;
  p.paw_ry = 150.0;
  p.pen = true;
  p.pen_x = 2.0;
  p.pen_y = -2.0;
  p.pen_angle = 28.0;
  p.tail_angle = -4.0;
  return p;
}

Pose perched() {
  Pose p;
  p.base_y = 236.0;
  p.head_y = 139.8;
  p.head_angle = 0.6;
  p.paw_lx = 80.5;
  p.paw_ly = 172.5;
  p.paw_rx = 107.5;
  p.paw_ry = 172.5;
  p.foot_ly = 234.0;
  p.foot_ry = 234.0;
  p.tail_angle = -6.0;
  p.tail_curl = 0.35;
  p.tail_len = 1.12;
  p.cut_y = 178.0;
  return p;
}

Pose dancing() {
  return with(free_stand(), [](Pose& p) {
    p.eyes = EyeStyle::happy;
    p.mouth = MouthStyle::grin;
    p.blush = 0.75;
    p.lean = -4.0;
    p.head_x = 92.0;
    p.head_angle = -5.0;
    p.paw_lx = 66.0;
    p.paw_ly = 112.0;
    p.paw_rx = 116.0;
    p.paw_ry = 146.0;
    p.foot_ly = 182.0;
  });
}

Pose cooling() {
  return with(free_stand(), [](Pose& p) {
    p.eyes = EyeStyle::happy;
    p.mouth = MouthStyle::smile;
    p.droop_l = 0.15;
    p.droop_r = 0.15;
    p.head_y = 92.5;
    p.paw_lx = 72.0;
    p.paw_ly = 156.0;
    p.paw_rx = 116.0;
    p.paw_ry = 156.0;
  });
}

void shift(Pose& p, double dx, double dy) {
  p.body_x += dx;
  p.base_y += dy;
  p.head_x += dx;
  p.head_y += dy;
  p.paw_lx += dx;
  p.paw_ly += dy;
  p.paw_rx += dx;
  p.paw_ry += dy;
  p.foot_lx += dx;
  p.foot_ly += dy;
  p.foot_rx += dx;
  p.foot_ry += dy;
  p.prop_x += dx;
  p.prop_y += dy;
}

}  // namespace pemo::art
