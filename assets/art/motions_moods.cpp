// Longer moods: dancing, cooling down, browsing, the mug nap, writing while the answer is
// generated, casting, the happy bounce and patient waiting.
#include "motion.hpp"

namespace pemo::art {

namespace {

Pose browsing() {
  return with(free_stand(), [](Pose& p) {
    p.prop = Prop::open_notebook;
    p.prop_x = 94.0;
    p.prop_y = 145.0;
    p.prop_angle = -4.0;
    p.paw_lx = 76.0;
    p.paw_ly = 146.0;
    p.paw_rx = 112.0;
    p.paw_ry = 144.0;
    p.look_y = 0.5;
    p.look_x = -0.7;
    p.head_angle = -3.0;
    p.mouth = MouthStyle::open;
    p.mouth_open = 0.0;
  });
}

Pose mug_nap() {
  return with(free_stand(), [](Pose& p) {
    p.prop = Prop::mug;
    p.prop_x = 94.0;
    p.prop_y = 141.0;
    p.prop_open = 0.7;
    p.paw_lx = 85.0;
    p.paw_ly = 143.0;
    p.paw_rx = 103.0;
    p.paw_ry = 143.0;
    p.head_y = 94.0;
    p.head_angle = -4.0;
    p.eyes = EyeStyle::asleep;
    p.mouth = MouthStyle::open;
    p.blush = 0.55;
    p.droop_l = 0.4;
    p.droop_r = 0.35;
    p.tail_curl = 0.5;
    p.tail_angle = 4.0;
  });
}

Pose thinking() {
  return with(typing(), [](Pose& p) {
    p.head_y = 92.0;
    p.eye_open = 0.75;
    p.brows = BrowStyle::determined;
    p.mouth = MouthStyle::flat;
    p.prop_y = 152.0;
    p.paw_ly = 146.0;
    p.paw_ry = 144.0;
    p.ear_l = -3.0;
    p.ear_r = -3.0;
    p.look_y = 0.8;
  });
}

Pose casting() {
  return with(free_stand(), [](Pose& p) {
    p.prop = Prop::wand;
    p.paw_rx = 124.0;
    p.paw_ry = 96.0;
    p.prop_x = 124.0;
    p.prop_y = 96.0;
    p.prop_angle = 14.0;
    p.paw_lx = 70.0;
    p.paw_ly = 130.0;
    p.eyes = EyeStyle::sparkle;
    p.eye_open = 0.85;
    p.brows = BrowStyle::determined;
    p.mouth = MouthStyle::smile;
    p.look_x = 0.6;
    p.look_y = -0.6;
    p.ear_l = -5.0;
    p.ear_r = -5.0;
    p.head_angle = 4.0;
    p.lean = 2.0;
  });
}

Pose happy() {
  return with(free_stand(), [](Pose& p) {
    p.eyes = EyeStyle::happy;
    p.mouth = MouthStyle::grin;
    p.mouth_open = 0.5;
    p.blush = 0.9;
    p.paw_lx = 70.0;
    p.paw_ly = 124.0;
    p.paw_rx = 118.0;
    p.paw_ry = 124.0;
    p.ear_l = -4.0;
    p.ear_r = -4.0;
    p.tail_angle = 6.0;
  });
}

Pose waiting() {
  return with(free_stand(), [](Pose& p) {
    p.prop = Prop::notebook;
    p.prop_x = 94.0;
    p.prop_y = 147.0;
    p.prop_angle = 0.0;
    p.paw_lx = 86.0;
    p.paw_ly = 146.0;
    p.paw_rx = 102.0;
    p.paw_ry = 146.0;
    p.eyes = EyeStyle::sparkle;
    p.look_y = -0.3;
    p.ear_l = -4.0;
    p.ear_r = -4.0;
  });
}

Pose hop(Pose p, double dy, double squash) {
  shift(p, 0, -dy);
  p.squash = squash;
  return p;
}

// ---- dancing and cooling down ----

Pose dance_mirror() {
  return with(dancing(), [](Pose& p) {
    p.lean = 4.0;
    p.head_x = 96.0;
    p.head_angle = 7.0;
    p.paw_lx = 72.0;
    p.paw_ly = 146.0;
    p.paw_rx = 122.0;
    p.paw_ry = 112.0;
    p.foot_ly = 186.0;
    p.foot_ry = 182.0;
  });
}

Motion dancing_start(int) {
  return {
      {Key{0, with(stand(), [](Pose& p) { p.squash = 0.03; })}, Key{3, hop(dancing(), 3, -0.02)}, Key{6, dancing()}},
      {}};
}

Motion dancing_loop(int n) {
  const Pose a = dancing();
  const Pose b = dance_mirror();
  return {{Key{0, a}, Key{2, hop(a, -1, 0.05)}, Key{4, hop(a, 4, -0.03)}, Key{6, hop(a, -1, 0.05)}, Key{8, b},
           Key{10, hop(b, -1, 0.05)}, Key{12, hop(b, 4, -0.03)}, Key{14, hop(b, -1, 0.05)}},
          [n](Pose& p, double f) {
            sway_tail(p, f, n, 2, 14.0);
            p.tail_curl += 0.15 * wave(f, n, 4);
          }};
}

Motion dancing_end(int) { return {{Key{0, dancing()}, Key{3, hop(free_stand(), 2, 0.0)}, Key{5, stand()}}, {}}; }

Motion cooldown_loop(int n) {
  const Pose shake = with(cooling(), [](Pose& p) {
    p.paw_lx -= 2.0;
    p.paw_ly -= 3.0;
    p.paw_rx += 2.0;
    p.paw_ry += 1.0;
  });
  const Pose shake2 = with(cooling(), [](Pose& p) {
    p.paw_lx += 1.0;
    p.paw_ly += 1.0;
    p.paw_rx -= 1.0;
    p.paw_ry -= 3.0;
  });
  return {{Key{0, cooling()}, Key{3, shake}, Key{6, cooling()}, Key{9, shake2}}, [n](Pose& p, double f) {
            breathe(p, f, n, 1, 2.2);
            sway_tail(p, f, n, 1, 5.0);
          }};
}

Motion cooldown_end(int) { return {{Key{0, cooling()}, Key{4, stand()}}, {}}; }

// ---- browsing the notebook ----

Motion browsing_start(int) { return {{Key{0, stand()}, Key{6, browsing(), Ease::out}}, {}}; }

Motion browsing_loop(int n) {
  const Pose right = with(browsing(), [](Pose& p) {
    p.look_x = 0.7;
    p.head_angle = 5.0;
    p.head_x = 95.0;
  });
  const Pose flip = with(blend(browsing(), right, 0.5), [](Pose& p) { p.prop_open = 1.0; });
  return {{Key{0, browsing()}, Key{3, browsing()}, Key{5, with(flip, [](Pose& p) { p.prop_open = 0.35; })},
           Key{7, flip}, Key{8, with(right, [](Pose& p) { p.prop_open = 0.0; })}, Key{11, right},
           Key{13, with(blend(right, browsing(), 0.5), [](Pose& p) { p.mouth = MouthStyle::cat; })}},
          [n](Pose& p, double f) {
            sway_tail(p, f, n, 1, 6.0);
            blink(p, f, 10);
          }};
}

Motion browsing_end(int) { return {{Key{0, browsing()}, Key{5, stand()}}, {}}; }

// ---- the mug nap ----

Motion sleepy_start(int) {
  const Pose yawn = with(free_stand(), [](Pose& p) {
    p.eyes = EyeStyle::asleep;
    p.mouth = MouthStyle::open;
    p.mouth_open = 1.0;
    p.droop_l = 0.3;
    p.droop_r = 0.3;
    p.paw_rx = 108.0;
    p.paw_ry = 118.0;
  });
  return {{Key{0, stand()}, Key{2, yawn}, Key{6, mug_nap()}}, {}};
}

Motion sleepy_loop(int n) {
  return {{Key{0, mug_nap()}}, [n](Pose& p, double f) {
            breathe(p, f, n, 2, 2.4);
            p.head_angle += 1.5 * wave(f, n, 1);
            p.droop_l += 0.08 * wave(f, n, 1, 0.25) + 0.08;
            p.droop_r += 0.08 * wave(f, n, 1, 0.25) + 0.08;
            sway_tail(p, f, n, 1, 4.0);
            p.prop_open = 0.55 + 0.35 * wave(f, n, 2);
          }};
}

Motion sleepy_end(int) {
  const Pose stir = with(mug_nap(), [](Pose& p) {
    p.eyes = EyeStyle::open;
    p.eye_open = 0.45;
    p.head_y = 91.5;
    p.droop_l = 0.1;
    p.droop_r = 0.1;
  });
  return {{Key{0, mug_nap()}, Key{2, stir}, Key{5, stand()}}, {}};
}

// ---- writing while the answer is generated ----

Motion thinking_start(int) { return {{Key{0, stand()}, Key{6, thinking(), Ease::out}}, {}}; }

Motion thinking_loop(int n) {
  const auto stroke = [](double dx, double dy, double pen) {
    return with(thinking(), [&](Pose& p) {
      p.paw_rx += dx;
      p.paw_ry += dy;
      p.pen_angle += pen;
    });
  };
  return {{Key{0, thinking(), Ease::linear}, Key{2, stroke(3, 2, -6), Ease::linear},
           Key{4, stroke(6, 0, 4), Ease::linear}, Key{6, stroke(3, 3, -4), Ease::linear},
           Key{8, stroke(-2, 1, 0), Ease::linear}, Key{10, stroke(4, 3, -6), Ease::linear},
           Key{12, stroke(7, 1, 4), Ease::linear}, Key{14, stroke(2, 2, -2), Ease::linear}},
          [n](Pose& p, double f) {
            p.head_angle += 1.2 * wave(f, n, 2);
            sway_tail(p, f, n, 1, 5.0);
            p.ear_r -= 5.0 * bump(f, 9, 1.5);
          }};
}

Motion thinking_end(int) { return {{Key{0, thinking()}, Key{5, stand()}}, {}}; }

Motion thinking_to_happy(int) {
  return {{Key{0, thinking()}, Key{2, hop(happy(), 2, -0.02), Ease::out}, Key{5, happy()}}, {}};
}

// ---- casting ----

Motion magic_cast_start(int) {
  const Pose gather = with(free_stand(), [](Pose& p) {
    p.paw_lx = 88.0;
    p.paw_ly = 140.0;
    p.paw_rx = 100.0;
    p.paw_ry = 140.0;
    p.eyes = EyeStyle::open;
    p.eye_open = 0.4;
    p.squash = 0.03;
  });
  return {{Key{0, stand()}, Key{2, gather}, Key{6, casting(), Ease::out_back}}, {}};
}

Motion magic_cast_loop(int n) {
  return {{Key{0, casting()}}, [n](Pose& p, double f) {
            p.paw_rx += 4.0 * wave(f, n, 2, 0.25) - 4.0;
            p.paw_ry += 4.0 * wave(f, n, 2);
            p.prop_x = p.paw_rx;
            p.prop_y = p.paw_ry;
            p.prop_angle += 12.0 * wave(f, n, 2, 0.25);
            p.paw_ly += 2.0 * wave(f, n, 2);
            p.lean += 1.5 * wave(f, n, 1);
            sway_tail(p, f, n, 2, 10.0);
            p.ear_l += 3.0 * wave(f, n, 4);
          }};
}

Motion magic_cast_end(int) {
  return {{Key{0, casting()}, Key{3, with(free_stand(), [](Pose& p) { p.eyes = EyeStyle::happy; })}, Key{5, stand()}},
          {}};
}

Motion magic_cast_to_happy(int) {
  return {{Key{0, casting()}, Key{2, hop(happy(), 3, -0.02), Ease::out}, Key{5, happy()}}, {}};
}

// ---- happy ----

Motion happy_start(int) {
  return {{Key{0, with(stand(), [](Pose& p) { p.squash = 0.04; })}, Key{3, hop(happy(), 4, -0.03), Ease::out},
           Key{6, happy()}},
          {}};
}

Motion happy_loop(int n) {
  const Pose up = with(hop(happy(), 3, -0.03), [](Pose& p) {
    p.paw_ly -= 4.0;
    p.paw_ry -= 4.0;
  });
  return {{Key{0, happy()}, Key{4, up}, Key{8, hop(happy(), 0, 0.035)}, Key{12, up}}, [n](Pose& p, double f) {
            sway_tail(p, f, n, 2, 14.0);
            p.head_angle += 3.0 * wave(f, n, 1);
          }};
}

Motion happy_end(int) { return {{Key{0, happy()}, Key{5, stand()}}, {}}; }

// ---- waiting ----

Motion waiting_perk_loop(int n) {
  return {{Key{0, waiting()}}, [n](Pose& p, double f) {
            const double b = 0.5 - 0.5 * wave(f, n, 2, 0.25);
            shift(p, 0, -1.6 * b);
            p.head_angle += 4.0 * wave(f, n, 1);
            p.ear_r -= 7.0 * bump(f, 6, 1.5);
            p.ear_l -= 7.0 * bump(f, 18, 1.5);
            blink(p, f, 12);
            sway_tail(p, f, n, 2, 10.0);
          }};
}

}  // namespace

void add_mood_motions(MotionTable& table) {
  table.insert(table.end(), {{"dancing_start", &dancing_start},
                             {"dancing_loop", &dancing_loop},
                             {"dancing_end", &dancing_end},
                             {"cooldown_loop", &cooldown_loop},
                             {"cooldown_end", &cooldown_end},
                             {"browsing_start", &browsing_start},
                             {"browsing_loop", &browsing_loop},
                             {"browsing_end", &browsing_end},
                             {"sleepy_start", &sleepy_start},
                             {"sleepy_loop", &sleepy_loop},
                             {"sleepy_end", &sleepy_end},
                             {"thinking_start", &thinking_start},
                             {"thinking_loop", &thinking_loop},
                             {"thinking_end", &thinking_end},
                             {"thinking_to_happy", &thinking_to_happy},
                             {"magic_cast_start", &magic_cast_start},
                             {"magic_cast_loop", &magic_cast_loop},
                             {"magic_cast_end", &magic_cast_end},
                             {"magic_cast_to_happy", &magic_cast_to_happy},
                             {"happy_start", &happy_start},
                             {"happy_loop", &happy_loop},
                             {"happy_end", &happy_end},
                             {"waiting_perk_loop", &waiting_perk_loop}});
}

}  // namespace pemo::art
