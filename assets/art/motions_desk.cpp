// Idle, typing and the perched loops, with the clips that lead into and out of them.
#include "clip_catalogue.hpp"
#include "motion.hpp"

namespace pemo::art {

namespace {

// ---- standing at rest and writing ----

Motion idle_loop(int n) {
  return {{Key{0, stand()}}, [n](Pose& p, double f) {
            breathe(p, f, n, 2, 1.0);
            sway_tail(p, f, n, 1, 6.0);
            p.head_angle += 1.2 * wave(f, n, 1);
            p.ear_r -= 9.0 * bump(f, 8, 1.5);
            p.ear_l += 4.0 * bump(f, 19, 1.5);
            blink(p, f, 15);
          }};
}

Motion typing_start(int) {
  const Pose from = with(stand(), [](Pose& p) { p.squash = 0.01; });
  return {{Key{0, from}, Key{6, typing(), Ease::out}}, {}};
}

Pose tap(bool left, double lift) {
  return with(typing(), [&](Pose& p) {
    if (left) {
      p.paw_ly -= lift;
      p.head_angle -= 0.08 * lift;
    } else {
      p.paw_ry -= lift;
      p.pen_angle += 2.0 * lift;
      p.head_angle += 0.08 * lift;
    }
    p.squash = lift < 0 ? 0.012 : 0.0;
  });
}

Pose bob(double dy) {
  return with(typing(), [&](Pose& p) {
    p.head_y += dy;
    p.paw_ly += dy * 0.5;
    p.paw_ry += dy * 0.5;
  });
}

Motion typing_loop(int n) {
  return {{Key{0, typing()}, Key{1, tap(true, 6)}, Key{2, tap(true, -1.2)}, Key{3, tap(true, 1)}, Key{4, typing()},
           Key{6, bob(0.8)}, Key{8, typing()}, Key{9, tap(false, 6)}, Key{10, tap(false, -1.2)}, Key{11, tap(false, 1)},
           Key{12, typing()}, Key{14, bob(0.8)}},
          [n](Pose& p, double f) {
            sway_tail(p, f, n, 2, 4.0);
            p.ear_l += 3.0 * wave(f, n, 4);
          }};
}

Motion typing_end(int) { return {{Key{0, typing()}, Key{5, stand()}}, {}}; }

// ---- perched on the rim ----

Pose perch_tap(bool left, bool right, double lift) {
  return with(perched(), [&](Pose& p) {
    if (left) p.paw_ly -= lift;
    if (right) p.paw_ry -= lift;
    const double lean = (left ? -1.0 : 0.0) + (right ? 1.0 : 0.0);
    p.head_angle += 1.6 * lean * (lift > 0 ? 1.0 : 0.0);
    p.look_y = 0.6;
    if (lift < 0) p.head_y += 0.8;
  });
}

Pose perch_sway(double angle, double look) {
  return with(perched(), [&](Pose& p) {
    p.head_angle += angle;
    p.look_x = look;
    p.head_x += angle * 0.3;
  });
}

Motion peeking_start(int) {
  const Pose crouch = with(stand(), [](Pose& p) {
    p.squash = 0.05;
    p.head_y += 3.0;
    p.paw_ry += 4.0;
  });
  const Pose hop = with(free_stand(), [](Pose& p) {
    shift(p, 0, -5);
    p.paw_lx = 80.0;
    p.paw_ly = 124.0;
    p.paw_rx = 108.0;
    p.paw_ry = 124.0;
    p.squash = -0.03;
    p.eyes = EyeStyle::sparkle;
  });
  const Pose drop = with(perched(), [](Pose& p) {
    shift(p, 0, -9);
    p.paw_ly -= 6.0;
    p.paw_ry -= 6.0;
  });
  const Pose settle = with(perched(), [](Pose& p) {
    p.head_y += 1.6;
    p.droop_l = 0.1;
    p.droop_r = 0.1;
  });
  return {{Key{0, crouch}, Key{2, hop, Ease::out}, Key{3, with(hop, [](Pose& p) { p.cut_y = kRimY; })},
           Key{5, drop, Ease::in}, Key{6, settle}, Key{8, perched()}},
          {}};
}

Motion peeking_loop(int n) {
  return {
      {Key{0, perched()}, Key{1, perch_tap(true, false, 3)}, Key{3, perch_tap(true, false, 7)},
       Key{5, perch_tap(true, false, -1)}, Key{7, perched()}, Key{9, perch_tap(false, true, 3)},
       Key{11, perch_tap(false, true, 7)}, Key{13, perch_tap(false, true, -1)}, Key{15, perched()},
       Key{17, perch_tap(true, true, 3)}, Key{19, perch_tap(true, true, 7)}, Key{21, perch_tap(true, true, -1)},
       Key{23, perched()}, Key{25.25, perch_sway(2.5, 0.4)}, Key{27.5, perched()}, Key{29.75, perch_sway(-2.0, -0.4)}},
      [n](Pose& p, double f) {
        sway_tail(p, f, n, 2, 7.0);
        blink(p, f, 27.5);
      }};
}

Motion peeking_end(int) {
  const Pose push = with(perched(), [](Pose& p) {
    p.head_y -= 4.0;
    p.paw_ly += 2.0;
    p.paw_ry += 2.0;
    p.squash = 0.04;
  });
  const Pose climb = with(free_stand(), [](Pose& p) {
    shift(p, 0, 10);
    p.paw_lx = 80.0;
    p.paw_ly = 172.0;
    p.paw_rx = 108.0;
    p.paw_ry = 172.0;
    p.cut_y = kRimY;
  });
  // She takes her notebook out again over the last two frames as she lands.
  return {{Key{0, perched()}, Key{1, push}, Key{3, climb, Ease::out},
           Key{4, with(free_stand(), [](Pose& p) { shift(p, 0, -4); })}, Key{6, stand()}},
          {}};
}

Motion peeking_listen_loop(int n) {
  const Pose a = with(perched(), [](Pose& p) {
    p.head_angle = 5.0;
    p.head_x = 95.5;
    p.ear_r = -7.0;
    p.ear_l = 6.0;
    p.look_x = 0.6;
    p.look_y = -0.5;
    p.mouth = MouthStyle::open;
  });
  const Pose b = with(perched(), [](Pose& p) {
    p.head_angle = -4.0;
    p.head_x = 92.5;
    p.ear_l = -7.0;
    p.ear_r = 6.0;
    p.look_x = -0.6;
    p.look_y = -0.4;
  });
  return {{Key{0, perched()}, Key{8, a}, Key{16, perched()}, Key{24, b}}, [n](Pose& p, double f) {
            sway_tail(p, f, n, 2, 8.0);
            p.ear_r -= 6.0 * bump(f, 10, 1.5);
            p.ear_l -= 6.0 * bump(f, 26, 1.5);
            blink(p, f, 14);
          }};
}

Pose rest() {
  return with(perched(), [](Pose& p) {
    p.head_y = 143.5;
    p.head_angle = -3.0;
    p.paw_lx = 86.0;
    p.paw_ly = 173.5;
    p.paw_rx = 103.0;
    p.paw_ry = 172.5;
    p.eyes = EyeStyle::asleep;
    p.mouth = MouthStyle::smile;
    p.blush = 0.6;
    p.droop_l = 0.25;
    p.droop_r = 0.2;
    p.tail_angle = -8.0;
  });
}

Motion peeking_rest_loop(int n) {
  return {{Key{0, rest()}}, [n](Pose& p, double f) {
            breathe(p, f, n, 2, 1.6);
            p.head_angle += 0.8 * wave(f, n, 1);
            sway_tail(p, f, n, 1, 6.0);
            p.ear_r -= 7.0 * bump(f, 20, 1.5);
          }};
}

Motion peeking_magic_loop(int n) {
  const Pose cast = with(perched(), [](Pose& p) {
    p.eyes = EyeStyle::sparkle;
    p.brows = BrowStyle::determined;
    p.mouth = MouthStyle::smile;
    p.eye_open = 0.85;
    p.look_x = 0.5;
    p.look_y = -0.4;
    p.ear_l = -4.0;
    p.ear_r = -4.0;
    p.prop = Prop::wand;
    p.paw_rx = 119.0;
    p.paw_ry = 150.0;
    p.head_angle = 2.0;
  });
  return {{Key{0, cast}}, [n](Pose& p, double f) {
            p.paw_rx += 5.0 * wave(f, n, 2, 0.25) - 5.0;
            p.paw_ry += 4.0 * wave(f, n, 2);
            p.prop_x = p.paw_rx;
            p.prop_y = p.paw_ry;
            p.prop_angle = 12.0 + 14.0 * wave(f, n, 2, 0.25);
            sway_tail(p, f, n, 2, 8.0);
            p.head_angle += 1.5 * wave(f, n, 2);
          }};
}

// ---- bridges ----

Motion typing_to_peeking(int) {
  const Pose slide = with(blend(typing(), perched(), 0.5), [](Pose& p) {
    p.prop = Prop::none;
    p.pen = false;
    p.cut_y = kRimY + 1.5;
    p.paw_ly -= 5.0;
    p.paw_ry -= 5.0;
  });
  // The notebook and pen are tucked away over the first two frames as she slides to the rim.
  return {{Key{0, typing()}, Key{2, slide, Ease::out}, Key{3, with(perched(), [](Pose& p) { p.head_y -= 8; })},
           Key{4, with(perched(), [](Pose& p) { p.head_y += 1.5; })}, Key{6, perched()}},
          {}};
}

Pose climbing(double rise, double cut) {
  return with(perched(), [&](Pose& p) {
    shift(p, 0, -rise);
    p.paw_ly = 172.0;
    p.paw_ry = 172.0;
    p.cut_y = cut;
    p.eyes = EyeStyle::happy;
    p.mouth = MouthStyle::grin;
  });
}

Motion peeking_to_dancing(int) {
  return {{Key{0, perched()}, Key{1, climbing(12, 179)}, Key{2, climbing(28, 192.5)},
           Key{3, with(dancing(),
                       [](Pose& p) {
                         shift(p, 0, -6);
                         p.cut_y = 210.0;
                       })},
           Key{4, with(dancing(), [](Pose& p) { p.squash = 0.05; })}, Key{6, dancing()}},
          {}};
}

Motion typing_to_dancing(int) {
  return {{Key{0, typing()},
           Key{2, with(typing(),
                       [](Pose& p) {
                         p.squash = 0.05;
                         p.eyes = EyeStyle::sparkle;
                       })},
           Key{4, with(dancing(), [](Pose& p) { shift(p, 0, -4); }), Ease::out}, Key{6, dancing()}},
          {}};
}

Motion typing_to_cooldown(int) {
  return {{Key{0, typing()},
           Key{2, with(typing(),
                       [](Pose& p) {
                         p.head_y -= 2.0;
                         p.paw_ly -= 6.0;
                         p.paw_ry -= 6.0;
                       })},
           Key{5, cooling()}},
          {}};
}

Motion dancing_to_cooldown(int) {
  return {{Key{0, dancing()}, Key{3, with(cooling(), [](Pose& p) { p.squash = 0.04; })}, Key{6, cooling()}}, {}};
}

}  // namespace

void add_desk_motions(MotionTable& table) {
  table.insert(table.end(), {{"idle_loop", &idle_loop},
                             {"typing_start", &typing_start},
                             {"typing_loop", &typing_loop},
                             {"typing_end", &typing_end},
                             {"peeking_start", &peeking_start},
                             {"peeking_loop", &peeking_loop},
                             {"peeking_end", &peeking_end},
                             {"peeking_listen_loop", &peeking_listen_loop},
                             {"peeking_rest_loop", &peeking_rest_loop},
                             {"peeking_magic_loop", &peeking_magic_loop},
                             {"typing_to_peeking", &typing_to_peeking},
                             {"peeking_to_dancing", &peeking_to_dancing},
                             {"typing_to_dancing", &typing_to_dancing},
                             {"typing_to_cooldown", &typing_to_cooldown},
                             {"dancing_to_cooldown", &dancing_to_cooldown}});
}

}  // namespace pemo::art
