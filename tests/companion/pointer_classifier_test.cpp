#include "companion/pointer_classifier.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "companion/pat_zone.hpp"
#include "companion/pet_hit_zones.hpp"

namespace pemo::companion {
namespace {

using Code = PetGestureCode;
using companion::PatZone;

constexpr Instant kClassifierStart = 1'000'000'000;
constexpr double kPetX = 100.0;
constexpr double kPetY = 200.0;
// A point on the body in both layouts, and one on the bubble.
constexpr double kBodyDx = 90.0;
constexpr double kBodyDy = 120.0;
constexpr double kBubbleDx = 100.0;
constexpr double kBubbleDy = 20.0;

// The desktop's answers, and how often it was asked.
struct Desktop {
  bool optimizer_over = false;
  bool unobscured = true;
  int asked = 0;
  PetWindowQueries queries{
      [this](double, double) {
        ++asked;
        return optimizer_over;
      },
      [this](double, double) {
        ++asked;
        return unobscured;
      },
  };
};

struct Pass {
  Nanos at = 0;         // after kClassifierStart
  double dx = kBodyDx;  // pointer offset from the pet's position at the press
  double dy = kBodyDy;
  bool left = false;
  bool right = false;
  bool alt = false;
};

struct Classifier : ::testing::Test {
  PetGestureState state;
  Desktop desktop;
  PetScene scene{kPetX, kPetY, false, false, true, false};

  PetGesture pass(const Pass& p) {
    const PetPointer pointer{kPetX + p.dx, kPetY + p.dy, p.left, p.right, p.alt};
    return classify_pet_pointer(state, kClassifierStart + p.at, pointer, scene, desktop.queries);
  }
  std::vector<Code> codes(std::initializer_list<Pass> passes) {
    std::vector<Code> out;
    for (const auto& p : passes) out.push_back(pass(p).code);
    return out;
  }
};

TEST_F(Classifier, a_press_drags_only_past_the_threshold_of_its_layout) {
  struct Case {
    const char* name;
    bool perched;
    double moved;
    bool drags;
  };
  const Case cases[] = {
      {"standing, 5 px", false, 5.0, false}, {"standing, 5.5 px", false, 5.5, false},
      {"standing, 6 px", false, 6.0, true},  {"perched, 6 px", true, 6.0, false},
      {"perched, 6.5 px", true, 6.5, false}, {"perched, 7 px", true, 7.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state = {};
    scene.perched = c.perched;
    // The pointer moves diagonally: the distance, not one axis, decides.
    const double step = c.moved / std::sqrt(2.0);
    EXPECT_EQ(pass({0, kBodyDx, kBodyDy, true}).code, Code::press);
    const PetGesture held = pass({millis(100), kBodyDx + step, kBodyDy + step, true});
    const PetGesture back = pass({millis(150), kBodyDx, kBodyDy, true});
    const PetGesture released = pass({millis(200), kBodyDx, kBodyDy});
    if (c.drags) {
      EXPECT_EQ(held.code, Code::drag);
      EXPECT_NEAR(held.x, kPetX + step, 1e-9);
      EXPECT_NEAR(held.y, kPetY + step, 1e-9);
      EXPECT_EQ(back.code, Code::drag) << "the farthest point counts, not the current one";
      EXPECT_EQ(released.code, Code::drop);
    } else {
      EXPECT_EQ(held.code, Code::hold);
      EXPECT_EQ(back.code, Code::hold);
      EXPECT_EQ(released.code, Code::body_click);
    }
  }
}

TEST_F(Classifier, a_drag_drops_where_it_is_released_however_far_and_late) {
  EXPECT_EQ(pass({0, 30, 40, true}).code, Code::press);
  EXPECT_EQ(pass({millis(8), 60, 40, true}), (PetGesture{Code::drag, PatZone::head, kPetX + 30, kPetY}));
  // The window follows the drag, but the classifier reckons from the pointer and the press offset.
  scene.pet_x = kPetX + 30;
  EXPECT_EQ(pass({millis(16), 900, -150, true}), (PetGesture{Code::drag, PatZone::head, kPetX + 870, kPetY - 190}));
  EXPECT_EQ(pass({millis(3'000), 900, -150}), (PetGesture{Code::drop, PatZone::head, kPetX + 870, kPetY - 190}));
  EXPECT_FALSE(state.press_at);
  EXPECT_EQ(pass({millis(3'008), 900, -150}).code, Code::none);
}

TEST_F(Classifier, releases_become_the_click_the_press_asks_for) {
  struct Case {
    const char* name;
    bool bubble_shown;
    Pass press;
    Pass held;  // a pass between press and release
    Pass release;
    PetGesture expected;
  };
  const Pass left_on_body{0, kBodyDx, kBodyDy, true};
  const Pass right_on_body{0, kBodyDx, kBodyDy, false, true};
  const Pass left_on_bubble{0, kBubbleDx, kBubbleDy, true};
  const Pass right_on_bubble{0, kBubbleDx, kBubbleDy, false, true};
  const Pass up_on_body{millis(300), kBodyDx, kBodyDy};
  const Case cases[] = {
      {"left click on the body",
       false,
       left_on_body,
       {millis(100), kBodyDx, kBodyDy, true},
       up_on_body,
       {Code::body_click}},
      {"left click with Alt only while held",
       false,
       left_on_body,
       {millis(100), kBodyDx, kBodyDy, true, false, true},
       up_on_body,
       {Code::pat, PatZone::cheek}},
      {"left click with Alt at the press",
       false,
       {0, kBodyDx, kBodyDy, true, false, true},
       {millis(100), kBodyDx, kBodyDy, true},
       up_on_body,
       {Code::pat, PatZone::cheek}},
      {"right click on the tail",
       false,
       {0, 40, 100, false, true},
       {millis(100), 40, 100, false, true},
       {millis(300), 40, 100},
       {Code::pat, PatZone::tail}},
      {"right press that wandered 40 px",
       false,
       right_on_body,
       {millis(100), kBodyDx + 40, kBodyDy, false, true},
       up_on_body,
       {Code::pat, PatZone::cheek}},
      {"both buttons: a left press",
       false,
       {0, kBodyDx, kBodyDy, true, true},
       {millis(100), kBodyDx, kBodyDy, true},
       up_on_body,
       {Code::body_click}},
      {"left press on the bubble never drags",
       true,
       left_on_bubble,
       {millis(100), kBubbleDx + 40, kBubbleDy, true},
       {millis(300), kBubbleDx + 40, kBubbleDy},
       {Code::bubble_click}},
      {"right press on the bubble pats",
       true,
       right_on_bubble,
       {millis(100), kBubbleDx, kBubbleDy, false, true},
       {millis(300), kBubbleDx, kBubbleDy},
       {Code::pat, PatZone::head}},
      {"released at 1.6 s",
       false,
       left_on_body,
       {millis(100), kBodyDx, kBodyDy, true},
       {millis(1'600), kBodyDx, kBodyDy},
       {Code::body_click}},
      {"released 1 ns after 1.6 s",
       false,
       left_on_body,
       {millis(100), kBodyDx, kBodyDy, true},
       {millis(1'600) + 1, kBodyDx, kBodyDy},
       {Code::none}},
      {"released after 2 s",
       false,
       right_on_body,
       {millis(100), kBodyDx, kBodyDy, false, true},
       {millis(2'000), kBodyDx, kBodyDy},
       {Code::none}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state = {};
    scene.bubble_shown = c.bubble_shown;
    EXPECT_EQ(pass(c.press).code, Code::press);
    EXPECT_EQ(pass(c.held).code, Code::hold);
    EXPECT_EQ(pass(c.release), c.expected);
    EXPECT_FALSE(state.press_at);
  }
}

TEST_F(Classifier, a_click_counts_only_within_24_px_of_where_the_window_is_now) {
  struct Case {
    double release_dx, release_dy;
    Code expected;
  };
  const Case cases[] = {
      {-24, kBodyDy, Code::body_click}, {-30, kBodyDy, Code::none},       {204, kBodyDy, Code::body_click},
      {210, kBodyDy, Code::none},       {kBodyDx, -24, Code::body_click}, {kBodyDx, 244, Code::body_click},
      {kBodyDx, 274, Code::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.release_dx << ", " << c.release_dy);
    state = {};
    scene.perched = true;
    scene.pet_x = kPetX;
    EXPECT_EQ(pass({0, kBodyDx, kBodyDy, true}).code, Code::press);
    // The rim carried the pet away under a still pointer; the release is judged where it is now.
    const double pointer_x = kPetX + kBodyDx;
    const double pointer_y = kPetY + kBodyDy;
    scene.pet_x = pointer_x - c.release_dx;
    scene.pet_y = pointer_y - c.release_dy;
    const PetGesture g =
        classify_pet_pointer(state, kClassifierStart + millis(200), {pointer_x, pointer_y}, scene, desktop.queries);
    scene.pet_y = kPetY;
    EXPECT_EQ(g.code, c.expected);
  }
}

TEST_F(Classifier, a_right_press_held_still_opens_the_menu_once_at_340_ms) {
  const Pass still{0, kBodyDx, kBodyDy, false, true};
  auto at = [&](Nanos t) { return Pass{t, kBodyDx, kBodyDy, false, true}; };
  EXPECT_EQ(codes({still, at(millis(340) - 1), at(millis(340)), at(millis(348)), at(millis(2'000)),
                   Pass{millis(2'008), kBodyDx, kBodyDy}}),
            (std::vector<Code>{Code::press, Code::hold, Code::long_press, Code::hold, Code::hold, Code::none}));
  EXPECT_EQ(pass({millis(3'000), kBodyDx, kBodyDy, false, true}).code, Code::press) << "the next press starts afresh";

  state = {};
  EXPECT_EQ(codes({still,
                   {millis(100), kBodyDx + 7, kBodyDy, false, true},
                   {millis(120), kBodyDx, kBodyDy, false, true},
                   at(millis(400))}),
            (std::vector<Code>{Code::press, Code::hold, Code::hold, Code::hold}))
      << "a press that moved past the threshold is no long press, even back in place";

  state = {};
  EXPECT_EQ(
      codes({{0, kBodyDx, kBodyDy, true}, {millis(400), kBodyDx, kBodyDy, true}, {millis(500), kBodyDx, kBodyDy}}),
      (std::vector<Code>{Code::press, Code::hold, Code::body_click}))
      << "a left press held still is no long press";
}

TEST_F(Classifier, a_press_the_pet_cannot_see_gives_nothing_and_asks_the_desktop_only_then) {
  struct Case {
    const char* name;
    bool optimizer_over;
    bool unobscured;
    bool pet_shown;
    double dx, dy;
    Code expected;
    int questions;
  };
  const Case cases[] = {
      {"a free press on the body", false, true, true, kBodyDx, kBodyDy, Code::press, 2},
      {"the optimizer lies over the point", true, true, true, kBodyDx, kBodyDy, Code::none, 1},
      {"another top-level window covers it", false, false, true, kBodyDx, kBodyDy, Code::none, 2},
      {"the pet is hidden", false, true, false, kBodyDx, kBodyDy, Code::none, 0},
      {"a transparent corner of the window", false, true, true, 5, 5, Code::none, 0},
      {"beside the window", false, true, true, -3, kBodyDy, Code::none, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state = {};
    desktop.asked = 0;
    desktop.optimizer_over = c.optimizer_over;
    desktop.unobscured = c.unobscured;
    scene.pet_shown = c.pet_shown;
    EXPECT_EQ(pass({0, c.dx, c.dy, true}).code, c.expected);
    EXPECT_EQ(pass({millis(8), c.dx, c.dy, true}).code, c.expected == Code::press ? Code::hold : Code::none);
    EXPECT_EQ(pass({millis(100), c.dx, c.dy}).code, c.expected == Code::press ? Code::body_click : Code::none);
    EXPECT_EQ(pass({millis(108), c.dx, c.dy}).code, Code::none);
    EXPECT_EQ(desktop.asked, c.questions) << "only a press edge on the character asks";
  }
}

TEST_F(Classifier, the_perched_character_holds_the_perch_while_the_pointer_rests_on_it) {
  struct Case {
    const char* name;
    bool perched;
    bool shown;
    double dx, dy;
    Code expected;
  };
  const Case cases[] = {
      {"perched, on the body", true, true, kBodyDx, kBodyDy, Code::hold},
      {"perched, on the tail", true, true, 20, 100, Code::hold},
      {"perched, above the body", true, true, kBodyDx, 30, Code::none},
      {"standing", false, true, kBodyDx, kBodyDy, Code::none},
      {"perched but hidden", true, false, kBodyDx, kBodyDy, Code::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scene.perched = c.perched;
    scene.pet_shown = c.shown;
    EXPECT_EQ(pass({0, c.dx, c.dy}).code, c.expected);
  }
  EXPECT_EQ(desktop.asked, 0);
}

TEST_F(Classifier, a_drag_from_elsewhere_takes_over_the_press) {
  EXPECT_EQ(pass({0, kBodyDx, kBodyDy, true}).code, Code::press);
  scene.foreign_drag = true;
  EXPECT_EQ(pass({millis(8), kBodyDx + 40, kBodyDy, true}).code, Code::none);
  EXPECT_TRUE(state.press_at) << "kept while the button is down";
  scene.foreign_drag = false;
  EXPECT_EQ(pass({millis(16), kBodyDx, kBodyDy, true}).code, Code::hold);
  EXPECT_EQ(pass({millis(24), kBodyDx, kBodyDy}).code, Code::none) << "no click after a drag from elsewhere";

  state = {};
  EXPECT_EQ(pass({0, kBodyDx, kBodyDy, true}).code, Code::press);
  scene.foreign_drag = true;
  EXPECT_EQ(pass({millis(8), kBodyDx, kBodyDy}).code, Code::none);
  EXPECT_FALSE(state.press_at) << "forgotten once the buttons are up";
  EXPECT_FALSE(state.buttons_down);
  scene.foreign_drag = false;
  EXPECT_EQ(pass({millis(16), kBodyDx, kBodyDy, true}).code, Code::press);
}

TEST_F(Classifier, a_pointer_reading_that_is_not_a_number_touches_nothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(classify_pet_pointer(state, kClassifierStart, {nan, kPetY + kBodyDy, true}, scene, desktop.queries).code,
            Code::none);
  EXPECT_EQ(desktop.asked, 0);
  EXPECT_EQ(pass({millis(8), kBodyDx, kBodyDy}).code, Code::none);
}

TEST(PetHitZones, the_bubble_wins_over_the_body_and_each_layout_has_its_own_boxes) {
  struct Case {
    double dx, dy;
    bool perched, bubble_shown;
    PetHit expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {28, 22, false, false, {true, false}},     // the body's top-left corner, standing
      {27.5, 22, false, false, {false, false}},  // left of the body, above the tail
      {154, 202, false, false, {true, false}},  {154.5, 202, false, false, {false, false}},
      {18, 90, false, false, {true, false}},  // the tail reaches out left of the body
      {18, 89.5, false, false, {false, false}}, {78, 188, false, false, {true, false}},
      {100, 10, false, false, {false, false}},  // the bubble's place, but no bubble shown
      {100, 10, false, true, {true, true}},     {100, 30, false, true, {true, true}},  // over the body
      {100, 42.5, false, true, {true, false}},  {8, 2, false, true, {true, true}},
      {7.5, 2, false, true, {false, false}},    {34, 42, true, false, {true, false}},  // perched, the body starts lower
      {33.5, 60, true, false, {false, false}},  {100, 41, true, false, {false, false}},
      {100, 44, true, true, {true, true}},      {100, 44.5, true, true, {true, false}},
      {74, 179, true, false, {true, false}},    {74.5, 185, true, false, {false, false}},
      {100, 180, true, false, {false, false}},  {inf, 100, false, false, {false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy << (c.perched ? " perched" : " standing")
                                      << (c.bubble_shown ? " with bubble" : ""));
    const PetHit hit = hit_test_pet(c.dx, c.dy, c.perched, c.bubble_shown);
    EXPECT_EQ(hit.hit, c.expected.hit);
    EXPECT_EQ(hit.on_bubble, c.expected.on_bubble);
  }
}

TEST(PatZones, a_pat_lands_on_the_head_the_cheek_or_the_tail) {
  struct Case {
    double dx, dy;
    bool perched;
    PatZone expected;
  };
  const Case cases[] = {
      {40, 100, false, PatZone::tail},   {100, 99, false, PatZone::cheek}, {100, 98, false, PatZone::head},
      {18, 96, false, PatZone::tail},    {18, 95, false, PatZone::head},   {66, 100, false, PatZone::cheek},
      {65.9, 188, false, PatZone::tail}, {40, 189, false, PatZone::cheek}, {40, 150, true, PatZone::tail},
      {100, 137, true, PatZone::cheek},  {100, 136, true, PatZone::head},  {40, 111, true, PatZone::head},
      {64, 150, true, PatZone::cheek},   {18, 179, true, PatZone::tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy << (c.perched ? " perched" : " standing"));
    EXPECT_EQ(classify_pat_zone(c.dx, c.dy, c.perched), c.expected);
  }
}

}  // namespace
}  // namespace pemo::companion
