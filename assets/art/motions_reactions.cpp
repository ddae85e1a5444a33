// Short reactions and breaks: touches (pat, poke, tail), dizziness, being lifted, strolls,
// peeks, nods, cheers, waking, waving, stretching, cocoa, grooming and worry.
#include <cmath>

#include "motion.hpp"

namespace pemo::art {

namespace {

Pose lifted() {
  return with(free_stand(), [](Pose& p) {
    shift(p, 0, -3);
    p.base_y = 190.0;
    p.squash = -0.06;
    p.foot_lx = 87.0;
    p.foot_ly = 194.0;
    p.foot_rx = 101.0;
    p.foot_ry = 194.0;
    p.paw_lx = 84.0;
    p.paw_ly = 134.0;
    p.paw_rx = 104.0;
    p.paw_ry = 134.0;
    p.eyes = EyeStyle::sparkle;
    p.mouth = MouthStyle::open;
    p.mouth_open = 0.3;
    p.look_y = 0.6;
    p.blush = 0.7;
    p.droop_l = 0.3;
    p.droop_r = 0.3;
    p.tail_angle = -4.0;
    p.tail_curl = -0.1;
    p.tail_len = 0.92;
  });
}

Pose strolling() {
  return with(free_stand(), [](Pose& p) {
    p.lean = 4.0;
    p.head_x = 96.0;
    p.head_angle = 5.0;
    p.look_x = 0.9;
    p.mouth = MouthStyle::smile;
    p.prop = Prop::notebook;
    p.prop_x = 80.0;
    p.prop_y = 146.0;
    p.prop_angle = -8.0;
    p.paw_lx = 82.0;
    p.paw_ly = 148.0;
  });
}

// ---- fidgeting ----

Motion fidget_single(int n) {
  const Pose left = with(stand(), [](Pose& p) {
    p.lean = -3.0;
    p.body_x = 92.5;
    p.head_x = 92.5;
    p.head_angle = -2.0;
    p.ear_l = -12.0;
    p.foot_ry = 183.0;
  });
  const Pose right = with(stand(), [](Pose& p) {
    p.lean = 3.0;
    p.body_x = 95.5;
    p.head_x = 96.0;
    p.head_angle = 6.0;
    p.foot_ly = 183.0;
    p.look_x = 0.5;
  });
  const Pose bounce = with(stand(), [](Pose& p) {
    p.squash = 0.04;
    p.head_y = 93.5;
    p.eyes = EyeStyle::happy;
  });
  return {{Key{0, stand()}, Key{3, left}, Key{6, right}, Key{9, bounce},
           Key{11, with(stand(),
                        [](Pose& p) {
                          p.ear_r = -12.0;
                          p.eyes = EyeStyle::sparkle;
                        })},
           Key{15, stand()}},
          [n](Pose& p, double f) { sway_tail(p, f, n, 2, 12.0 * (1.0 - bump(f, 15, 4))); }};
}

// ---- touches ----

Motion pat_single(int) {
  const Pose pressed = with(stand(), [](Pose& p) {
    p.head_y = 96.0;
    p.head_angle = 0.0;
    p.ear_l = 28.0;
    p.ear_r = 28.0;
    p.droop_l = 0.3;
    p.droop_r = 0.3;
    p.eyes = EyeStyle::happy;
    p.blush = 1.0;
    p.squash = 0.04;
    p.paw_rx = 101.0;
    p.paw_ry = 140.0;
    p.paw_lx = 87.0;
    p.paw_ly = 141.0;
    p.prop_x = 88.0;
    p.prop_y = 140.0;
  });
  const auto lean = [&](double a) { return with(pressed, [&](Pose& p) { p.head_angle = a; }); };
  return {{Key{0, stand()}, Key{2, pressed, Ease::out}, Key{4, lean(4)}, Key{6, lean(-3)}, Key{8, lean(4)},
           Key{10, with(pressed, [](Pose& p) { p.head_y = 93.0; })}, Key{13, stand()}},
          {}};
}

Motion poke_cheek_single(int) {
  const Pose jolt = with(stand(), [](Pose& p) {
    p.head_x = 91.0;
    p.head_angle = -6.0;
    p.eyes = EyeStyle::wink;
    p.mouth = MouthStyle::open;
    p.blush = 1.0;
    p.ear_r = -6.0;
  });
  const Pose touch = with(jolt, [](Pose& p) {
    p.paw_rx = 112.0;
    p.paw_ry = 110.0;
  });
  const Pose giggle = with(touch, [](Pose& p) {
    p.eyes = EyeStyle::happy;
    p.mouth = MouthStyle::grin;
    p.head_angle = -3.0;
  });
  return {{Key{0, stand()}, Key{2, jolt, Ease::out}, Key{5, touch}, Key{8, giggle},
           Key{10, with(giggle, [](Pose& p) { p.head_angle = -7.0; })}, Key{12, giggle}, Key{15, stand()}},
          {}};
}

Motion tail_flick_single(int) {
  const Pose notice = with(stand(), [](Pose& p) {
    p.tail_angle = 22.0;
    p.tail_curl = -0.3;
    p.look_x = -0.8;
    p.head_angle = -6.0;
    p.eyes = EyeStyle::sparkle;
    p.mouth = MouthStyle::open;
  });
  const Pose hug = with(free_stand(), [](Pose& p) {
    p.tail_front = true;
    p.tail_angle = 58.0;
    p.tail_curl = 0.55;
    p.tail_len = 0.85;
    p.paw_lx = 86.0;
    p.paw_ly = 150.0;
    p.paw_rx = 110.0;
    p.paw_ry = 136.0;
    p.eyes = EyeStyle::happy;
    p.mouth = MouthStyle::cat;
    p.blush = 0.95;
    p.head_angle = -5.0;
    p.head_x = 92.0;
  });
  return {
      {Key{0, stand()}, Key{3, notice, Ease::out}, Key{6, hug}, Key{8, with(hug, [](Pose& p) { p.head_angle = -1.0; })},
       Key{10, hug}, Key{12, with(notice, [](Pose& p) { p.eyes = EyeStyle::happy; })}, Key{15, stand()}},
      {}};
}

Motion dizzy_single(int) {
  const Pose woozy = with(free_stand(), [](Pose& p) {
    p.eyes = EyeStyle::swirl;
    p.mouth = MouthStyle::wavy;
    p.droop_l = 0.5;
    p.droop_r = 0.45;
    p.paw_lx = 68.0;
    p.paw_ly = 140.0;
    p.paw_rx = 120.0;
    p.paw_ry = 140.0;
    p.tail_angle = 10.0;
    p.tail_curl = -0.2;
    p.blush = 0.3;
  });
  const Pose shake = with(woozy, [](Pose& p) {
    p.eyes = EyeStyle::happy;
    p.mouth = MouthStyle::flat;
  });
  return {{Key{0, stand()}, Key{2, woozy}, Key{12, woozy}, Key{14, shake},
           Key{15, with(shake,
                        [](Pose& p) {
                          p.eyes = EyeStyle::open;
                          p.droop_l = 0.1;
                          p.droop_r = 0.1;
                        })},
           Key{17, stand()}},
          [](Pose& p, double f) {
            const double env = f < 2 ? f / 2 : (f > 12 ? std::max(0.0, (14 - f) / 2) : 1.0);
            const double a = f / 5.0 * 6.2832;
            p.head_x += 3.0 * env * std::cos(a) - 3.0 * env;
            p.head_y += 2.0 * env * std::sin(a);
            p.head_angle += 6.0 * env * std::cos(a);
            p.lean -= 4.0 * env * std::cos(a);
            p.head_angle += 5.0 * bump(f, 13.5, 1.0) * std::sin(f * 3.0);
          }};
}

// ---- being lifted ----

Motion lifted_start(int) {
  const Pose grabbed = with(stand(), [](Pose& p) {
    p.eyes = EyeStyle::sparkle;
    p.mouth = MouthStyle::open;
    p.ear_l = -6.0;
    p.ear_r = -6.0;
    p.squash = -0.04;
  });
  return {{Key{0, grabbed}, Key{4, lifted(), Ease::out}}, {}};
}

Motion lifted_loop(int n) {
  return {{Key{0, lifted()}}, [n](Pose& p, double f) {
            const double s = wave(f, n, 1);
            p.foot_lx += 3.0 * s;
            p.foot_rx += 3.0 * s;
            p.foot_ly -= 2.5 * std::max(0.0, wave(f, n, 2));
            p.foot_ry -= 2.5 * std::max(0.0, -wave(f, n, 2));
            p.lean += 3.0 * s;
            sway_tail(p, f, n, 1, 9.0, 0.5);
            p.paw_ly += 1.5 * wave(f, n, 2);
            p.paw_ry += 1.5 * wave(f, n, 2, 0.5);
          }};
}

Motion land_bounce(int) {
  const Pose squashed = with(free_stand(), [](Pose& p) {
    p.squash = 0.09;
    p.head_y = 97.0;
    p.droop_l = 0.45;
    p.droop_r = 0.45;
    p.eyes = EyeStyle::happy;
    p.mouth = MouthStyle::open;
  });
  const Pose rebound = with(free_stand(), [](Pose& p) {
    p.squash = -0.04;
    p.head_y = 88.5;
    p.eyes = EyeStyle::sparkle;
  });
  return {{Key{0, lifted()}, Key{2, squashed, Ease::in}, Key{4, rebound, Ease::out},
           Key{6, with(stand(), [](Pose& p) { p.squash = 0.02; })}, Key{7, stand()}},
          {}};
}

// ---- strolling (faces right; the page mirrors it) ----

// The page moves the window along; the clip walks on the spot. Each foot is planted for half
// of the stride and slides back under her as she moves over it, then lifts and swings ahead.
constexpr double kStrideReach = 10.0;  // a foot's distance ahead of (or behind) its hip at contact
constexpr double kStepLift = 6.5;      // the swinging foot's highest lift
constexpr double kGround = 191.5;      // the centre line of a planted foot
constexpr double kHipRise = 6.5;       // the stroll stands taller than the idle pose, legs showing
constexpr double kPassRise = 1.8;      // and rises further as the legs pass each other

struct FootPlace {
  double ahead = 0.0;  // along the walking direction, from the hip
  double lift = 0.0;
};

FootPlace foot_in_stride(double phase) {
  constexpr double pi = 3.141592653589793;
  phase -= std::floor(phase);
  if (phase < 0.5) return {kStrideReach * (1.0 - 4.0 * phase), 0.0};
  const double t = (phase - 0.5) * 2.0;
  const double swung = 0.5 - 0.5 * std::cos(pi * t);
  return {-kStrideReach + 2.0 * kStrideReach * swung, kStepLift * std::sin(pi * t)};
}

// The stroll at `phase` of one stride (two steps): 0 is the contact with the left foot ahead,
// 0.25 the passing pose, 0.5 the contact with the right foot ahead.
Pose stride(double phase) {
  constexpr double pi = 3.141592653589793;
  Pose p = strolling();
  const double passing = 0.5 - 0.5 * std::cos(4.0 * pi * phase);
  shift(p, 0, -(kHipRise + kPassRise * passing));
  p.head_y += 4.0;  // the longer legs lift her body; the head settles into her shoulders to stay on stage
  const FootPlace left = foot_in_stride(phase);
  const FootPlace right = foot_in_stride(phase + 0.5);
  // Seen from the side as she walks, the hips are close together; the far (left) foot sits a
  // little higher and behind the near one.
  p.foot_lx = p.body_x - 3.0 + left.ahead;
  p.foot_ly = kGround - 2.0 - left.lift;
  p.foot_rx = p.body_x + 3.0 + right.ahead;
  p.foot_ry = kGround - right.lift;
  // Arms swing against the legs: the right paw comes forward with the left foot. The left
  // paw carries the notebook, so it swings less and the book goes with it.
  const double swing = std::cos(2.0 * pi * phase);
  p.paw_rx += 6.0 * swing;
  p.paw_ry -= 2.0 * std::abs(swing);
  p.paw_lx -= 2.5 * swing;
  p.prop_x -= 2.5 * swing;
  p.head_angle += 1.2 * std::sin(4.0 * pi * phase);
  p.tail_angle = -7.0 * swing;
  return p;
}

Motion walk_start(int) { return {{Key{0, stand()}, Key{4, stride(0.0)}}, {}}; }

Motion walk_loop(int n) {
  return {{Key{0, stride(0.0)}}, [n](Pose& p, double f) {
            const Pose step = stride(f / n);
            const EyeStyle eyes = p.eyes;
            p = step;
            p.eyes = eyes;
            blink(p, f, 11.0);
          }};
}

Motion walk_end(int) { return {{Key{0, stride(0.0)}, Key{4, stand()}}, {}}; }

// ---- little one-shots ----

Motion edge_peek_single(int) {
  const Pose lean = with(stand(), [](Pose& p) {
    p.lean = 8.0;
    p.body_x = 97.0;
    p.head_x = 99.0;
    p.head_angle = 10.5;
    p.look_x = 1.0;
    p.eyes = EyeStyle::sparkle;
    p.mouth = MouthStyle::open;
    p.ear_r = -8.0;
    p.paw_rx = 121.0;
    p.paw_ry = 104.0;
    p.tail_angle = -10.0;
  });
  const Pose oh = with(lean, [](Pose& p) {
    shift(p, 0, -3);
    p.mouth = MouthStyle::grin;
    p.eyes = EyeStyle::happy;
  });
  return {{Key{0, stand()}, Key{4, lean, Ease::out}, Key{9, lean}, Key{12, with(lean, [](Pose& p) { p.look_y = 0.5; })},
           Key{14, oh}, Key{16, lean}, Key{19, stand()}},
          [](Pose& p, double f) { blink(p, f, 10); }};
}

Motion inspire_nod_single(int) {
  const Pose aha = with(stand(), [](Pose& p) {
    p.eyes = EyeStyle::sparkle;
    p.mouth = MouthStyle::open;
    p.mouth_open = 0.6;
    p.ear_l = -7.0;
    p.ear_r = -7.0;
    p.paw_rx = 120.0;
    p.paw_ry = 102.0;
    p.brows = BrowStyle::raised;
  });
  const Pose nod = with(aha, [](Pose& p) {
    p.head_y = 96.0;
    p.head_angle = 7.0;
    p.eyes = EyeStyle::happy;
    p.mouth = MouthStyle::grin;
  });
  return {{Key{0, stand()}, Key{2, aha, Ease::out_back}, Key{5, nod}, Key{7, aha}, Key{9, nod},
           Key{11, with(aha, [](Pose& p) { p.mouth = MouthStyle::grin; })}, Key{15, stand()}},
          {}};
}

Motion combo_cheer_single(int n) {
  const Pose crouch = with(free_stand(), [](Pose& p) {
    p.squash = 0.07;
    p.head_y = 95.0;
    p.paw_ly = 156.0;
    p.paw_ry = 156.0;
    p.eyes = EyeStyle::happy;
  });
  const Pose cheer = with(free_stand(), [](Pose& p) {
    shift(p, 0, -5);
    p.squash = -0.04;
    p.paw_lx = 66.0;
    p.paw_ly = 96.0;
    p.paw_rx = 122.0;
    p.paw_ry = 96.0;
    p.eyes = EyeStyle::happy;
    p.mouth = MouthStyle::grin;
    p.mouth_open = 1.0;
    p.blush = 1.0;
    p.ear_l = -6.0;
    p.ear_r = -6.0;
    p.tail_angle = 14.0;
    p.foot_ly = 178.0;
    p.foot_ry = 178.0;
  });
  const Pose land = with(cheer, [](Pose& p) {
    shift(p, 0, 5);
    p.squash = 0.06;
    p.foot_ly = 186.0;
    p.foot_ry = 186.0;
  });
  return {{Key{0, stand()}, Key{2, crouch}, Key{5, cheer, Ease::out}, Key{8, cheer, Ease::in}, Key{11, land},
           Key{13, with(cheer, [](Pose& p) { shift(p, 0, 2.5); })}, Key{16, land}, Key{19, stand()}},
          [n](Pose& p, double f) { sway_tail(p, f, n, 3, 10.0 * (1.0 - bump(f, 0, 2)) * (1.0 - bump(f, 19, 3))); }};
}

Motion sleepy_pop_wake_single(int) {
  const Pose doze = with(free_stand(), [](Pose& p) {
    p.head_y = 94.0;
    p.head_angle = -5.0;
    p.eyes = EyeStyle::asleep;
    p.mouth = MouthStyle::open;
    p.droop_l = 0.5;
    p.droop_r = 0.45;
    p.paw_ly = 154.0;
    p.paw_ry = 154.0;
  });
  const Pose popped = with(free_stand(), [](Pose& p) {
    shift(p, 0, -4);
    p.eyes = EyeStyle::sparkle;
    p.mouth = MouthStyle::open;
    p.mouth_open = 0.7;
    p.ear_l = -9.0;
    p.ear_r = -9.0;
    p.squash = -0.04;
    p.tail_angle = 16.0;
  });
  const Pose rub = with(free_stand(), [](Pose& p) {
    p.paw_rx = 109.0;
    p.paw_ry = 104.0;
    p.eyes = EyeStyle::wink;
    p.mouth = MouthStyle::cat;
  });
  return {{Key{0, with(doze, [](Pose& p) { p.bubble = 0.35; }), Ease::linear},
           Key{4, with(doze, [](Pose& p) { p.bubble = 1.0; }), Ease::linear}, Key{5, popped, Ease::out},
           Key{8, with(free_stand(), [](Pose& p) { p.eyes = EyeStyle::sparkle; })}, Key{10, rub}, Key{12, rub},
           Key{14, with(free_stand(), [](Pose& p) { p.mouth = MouthStyle::smile; })}, Key{17, stand()}},
          [](Pose& p, double f) { blink(p, f, 8); }};
}

Motion wave_hello_single(int) {
  const Pose up = with(stand(), [](Pose& p) {
    p.paw_rx = 123.0;
    p.paw_ry = 98.0;
    p.head_angle = 6.0;
    p.eyes = EyeStyle::happy;
    p.mouth = MouthStyle::grin;
    p.blush = 0.8;
  });
  const auto side = [&](double dx) { return with(up, [&](Pose& p) { p.paw_rx += dx; }); };
  return {{Key{0, stand()}, Key{4, up, Ease::out_back}, Key{6, side(5)}, Key{8, side(-3)}, Key{10, side(5)},
           Key{12, side(-3)}, Key{14, side(5)}, Key{16, side(-3)}, Key{18, up}, Key{23, stand()}},
          [](Pose& p, double f) { p.tail_angle += 10.0 * bump(f, 11, 7) * std::sin(f * 1.6); }};
}

Motion stretch_break_single(int) {
  const Pose reach = with(free_stand(), [](Pose& p) {
    p.arm_l_front = false;
    p.arm_r_front = false;
    p.paw_lx = 55.0;
    p.paw_ly = 54.0;
    p.paw_rx = 133.0;
    p.paw_ry = 54.0;
    p.squash = -0.07;
    p.head_y = 87.5;
    p.eyes = EyeStyle::asleep;
    p.mouth = MouthStyle::open;
    p.mouth_open = 1.0;
    p.droop_l = 0.25;
    p.droop_r = 0.25;
    p.tail_angle = 12.0;
    p.tail_curl = -0.25;
  });
  const auto sway = [&](double a) {
    return with(reach, [&](Pose& p) {
      p.lean = a;
      p.head_angle = a * 0.8;
    });
  };
  const Pose relax = with(free_stand(), [](Pose& p) {
    p.eyes = EyeStyle::happy;
    p.mouth = MouthStyle::smile;
    p.squash = 0.03;
  });
  return {{Key{0, stand()},
           Key{3, with(free_stand(),
                       [](Pose& p) {
                         p.arm_l_front = false;
                         p.arm_r_front = false;
                         p.paw_ly = 128.0;
                         p.paw_ry = 128.0;
                       })},
           Key{8, reach, Ease::out}, Key{12, sway(-4)}, Key{16, sway(4)}, Key{19, reach}, Key{23, relax, Ease::out},
           Key{27, stand()}},
          {}};
}

Motion sip_cocoa_single(int) {
  const Pose hold = with(free_stand(), [](Pose& p) {
    p.prop = Prop::mug;
    p.prop_x = 94.0;
    p.prop_y = 140.0;
    p.prop_open = 1.0;
    p.paw_lx = 85.0;
    p.paw_ly = 142.0;
    p.paw_rx = 103.0;
    p.paw_ry = 142.0;
    p.mouth = MouthStyle::smile;
  });
  const Pose sip = with(hold, [](Pose& p) {
    p.prop_x = 96.0;
    p.prop_y = 113.0;
    p.prop_angle = -8.0;
    p.paw_lx = 87.0;
    p.paw_ly = 116.0;
    p.paw_rx = 105.0;
    p.paw_ry = 115.0;
    p.eyes = EyeStyle::asleep;
    p.mouth = MouthStyle::sip;
    p.blush = 0.7;
    p.head_angle = -2.0;
    p.droop_l = 0.15;
    p.droop_r = 0.15;
  });
  const Pose tilt = with(sip, [](Pose& p) {
    p.prop_angle = -18.0;
    p.head_angle = -5.0;
    p.head_y = 90.0;
  });
  const Pose sigh = with(hold, [](Pose& p) {
    p.eyes = EyeStyle::happy;
    p.mouth = MouthStyle::cat;
    p.blush = 1.0;
    p.squash = 0.02;
  });
  return {{Key{0, stand()}, Key{3, hold}, Key{6, hold}, Key{10, sip}, Key{14, tilt}, Key{19, tilt}, Key{22, sip},
           Key{25, sigh}, Key{28, with(sigh, [](Pose& p) { p.squash = -0.01; })}, Key{31, hold}, Key{35, stand()}},
          [](Pose& p, double f) { p.tail_angle += 8.0 * bump(f, 27, 4) * std::sin(f * 1.4); }};
}

Motion groom_ear_single(int) {
  // The right paw comes up outside her cheek (elbow out) to the middle of the right ear and
  // strokes along it towards the tip, the ear bending under it.
  const Pose reach = with(stand(), [](Pose& p) {
    p.head_angle = 9.0;
    p.head_x = 96.0;
    p.paw_rx = 124.0;
    p.paw_ry = 60.0;
    p.elbow_r = 9.0;
    p.ear_r = 10.0;
    p.droop_r = 0.45;
    p.eyes = EyeStyle::happy;
    p.mouth = MouthStyle::cat;
    p.blush = 0.7;
  });
  const auto stroke = [&](double dx, double dy, double droop) {
    return with(reach, [&](Pose& p) {
      p.paw_rx += dx;
      p.paw_ry += dy;
      p.droop_r = droop;
    });
  };
  return {{Key{0, stand()}, Key{4, reach}, Key{6, stroke(9, -2, 0.7)}, Key{8, reach}, Key{10, stroke(9, -2, 0.7)},
           Key{12, reach}, Key{14, stroke(9, -2, 0.7)}, Key{16, reach},
           Key{18, with(stand(),
                        [](Pose& p) {
                          p.ear_r = -10.0;
                          p.eyes = EyeStyle::happy;
                        })},
           Key{21, stand()}},
          {}};
}

Motion console_concern_single(int) {
  const Pose worry = with(free_stand(), [](Pose& p) {
    p.prop = Prop::notebook;
    p.prop_x = 94.0;
    p.prop_y = 134.0;
    p.prop_angle = 0.0;
    p.paw_lx = 88.0;
    p.paw_ly = 123.0;
    p.paw_rx = 101.0;
    p.paw_ry = 123.0;
    p.brows = BrowStyle::worried;
    p.eye_open = 0.9;
    p.look_x = -0.4;
    p.look_y = 0.4;
    p.mouth = MouthStyle::wavy;
    p.droop_l = 0.45;
    p.droop_r = 0.45;
    p.sweat = 1.0;
    p.tail_curl = 0.5;
    p.tail_angle = 8.0;
    p.blush = 0.3;
  });
  const Pose brave = with(worry, [](Pose& p) {
    p.sweat = 0.0;
    p.mouth = MouthStyle::smile;
    p.brows = BrowStyle::none;
    p.look_x = 0.0;
    p.look_y = 0.0;
    p.droop_l = 0.1;
    p.droop_r = 0.1;
  });
  return {{Key{0, stand()}, Key{4, worry}, Key{8, with(worry, [](Pose& p) { p.head_angle = -3.0; })},
           Key{11, with(worry, [](Pose& p) { p.head_angle = 1.0; })}, Key{14, worry},
           Key{16, with(worry, [](Pose& p) { p.squash = 0.03; })},
           Key{18, with(brave, [](Pose& p) { p.head_y = 93.0; })}, Key{20, brave}, Key{23, stand()}},
          {}};
}

}  // namespace

void add_reaction_motions(MotionTable& table) {
  table.insert(table.end(), {{"fidget_single", &fidget_single},
                             {"pat_single", &pat_single},
                             {"poke_cheek_single", &poke_cheek_single},
                             {"tail_flick_single", &tail_flick_single},
                             {"dizzy_single", &dizzy_single},
                             {"lifted_start", &lifted_start},
                             {"lifted_loop", &lifted_loop},
                             {"land_bounce", &land_bounce},
                             {"walk_start", &walk_start},
                             {"walk_loop", &walk_loop},
                             {"walk_end", &walk_end},
                             {"edge_peek_single", &edge_peek_single},
                             {"inspire_nod_single", &inspire_nod_single},
                             {"combo_cheer_single", &combo_cheer_single},
                             {"sleepy_pop_wake_single", &sleepy_pop_wake_single},
                             {"wave_hello_single", &wave_hello_single},
                             {"stretch_break_single", &stretch_break_single},
                             {"sip_cocoa_single", &sip_cocoa_single},
                             {"groom_ear_single", &groom_ear_single},
                             {"console_concern_single", &console_concern_single}});
}

}  // namespace pemo::art
