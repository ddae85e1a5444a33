#include "perch/rim_geometry.hpp"

#include <gtest/gtest.h>

using namespace pemo::sensing;
using namespace pemo::perch;

namespace {

InputBox box_of_width(double w) { return {100.0, 100.0 + w, 500.0, 540.0, 7}; }

TEST(RimSpan, insets_follow_the_box_width) {
  struct Case {
    double width;
    double lo;
    double hi;
  };
  const Case cases[] = {
      {120.0, 160.0, 160.0},                         // narrow: the centre only
      {121.0, 144.0, 173.0},                         // 44 and 48 px in
      {279.0, 144.0, 331.0}, {280.0, 148.0, 324.0},  // wide: 48 and 56 px in
      {0.0, 100.5, 100.5},                           // no width counts as 1 px
      {-40.0, 100.5, 100.5},                         // a reversed box too
  };
  for (const auto& c : cases) {
    const RimSpan span = rim_span(box_of_width(c.width));
    EXPECT_DOUBLE_EQ(span.lo, c.lo) << c.width;
    EXPECT_DOUBLE_EQ(span.hi, c.hi) << c.width;
  }
}

TEST(RimSpan, ratios_are_clamped_onto_the_rim) {
  const RimSpan span = rim_span(box_of_width(300.0));  // 148 … 344
  EXPECT_DOUBLE_EQ(rim_x_at(span, 0.0), 148.0);
  EXPECT_DOUBLE_EQ(rim_x_at(span, 1.0), 344.0);
  EXPECT_DOUBLE_EQ(rim_x_at(span, 1.5), 344.0);
  EXPECT_DOUBLE_EQ(rim_x_at(span, -1.0), 148.0);
  EXPECT_DOUBLE_EQ(rim_x_at(span, 0.78), 148.0 + 0.78 * 196.0);
  const RimPlace beyond = place_on_rim(span, 900.0);
  EXPECT_DOUBLE_EQ(beyond.centre_x, 344.0);
  EXPECT_DOUBLE_EQ(beyond.ratio, 1.0);
  // A one-point rim puts every centre on that point, at ratio 0.
  const RimPlace narrow = place_on_rim(rim_span(box_of_width(100.0)), 10.0);
  EXPECT_DOUBLE_EQ(narrow.centre_x, 150.0);
  EXPECT_DOUBLE_EQ(narrow.ratio, 0.0);
}

// A box 100..500 wide in a window 0..1000, on a monitor whose work area starts at y = 0.
RimSideInput side_input(double top, double win_left = 0.0, double win_right = 1000.0) {
  return {100.0, 500.0, top + 30.0, 300.0, top, win_left, win_right, 0.0};
}

TEST(RimSide, the_pet_sits_on_top_when_there_is_room_else_beside_the_box) {
  struct Case {
    const char* what;
    RimSideInput in;
    std::optional<RimSide> want;
  };
  const Case cases[] = {
      {"142 px of room above", side_input(144.0), RimSide{206.0, -36.0, kSourceInputBox}},
      {"141.x px: right side first", side_input(143.0), RimSide{478.0, 107.0, kSourceSideRim}},
      {"right side 107 px: left side", side_input(143.0, -8.0, 607.0), RimSide{-58.0, 107.0, kSourceSideRim}},
      {"right side exactly 108 px", side_input(143.0, 0.0, 608.0), RimSide{478.0, 107.0, kSourceSideRim}},
      {"no side room: on top, pushed under the work area", side_input(40.0, 8.0, 520.0),
       RimSide{206.0, -30.0, kSourceInputBox}},
      {"side y never above the work area + 8", side_input(20.0), RimSide{478.0, 8.0, kSourceSideRim}},
  };
  for (const auto& c : cases) {
    const auto got = choose_rim_side(c.in);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
    EXPECT_DOUBLE_EQ(got->x, c.want->x) << c.what;
    EXPECT_DOUBLE_EQ(got->y, c.want->y) << c.what;
    EXPECT_EQ(got->source, c.want->source) << c.what;
  }
}

TEST(RimSide, a_box_flush_under_the_work_area_top_in_a_full_window_has_no_place) {
  // bottom = work_top + 18: flush; one more pixel gives a place on top.
  RimSideInput in{100.0, 500.0, 18.0, 300.0, 0.0, 50.0, 550.0, 0.0};
  EXPECT_FALSE(choose_rim_side(in).has_value());
  in.bottom = 18.5;
  const auto got = choose_rim_side(in);
  ASSERT_TRUE(got.has_value());
  EXPECT_DOUBLE_EQ(got->y, -30.0);
}

TEST(RimSide, the_perched_body_is_the_drawn_part_of_the_window) {
  struct Case {
    double dx;
    double dy;
    bool body;
  };
  const Case cases[] = {
      {34.0, 42.0, true},   {152.0, 179.0, true},  {33.9, 60.0, false},  {152.1, 60.0, false},
      {100.0, 41.9, false}, {100.0, 179.1, false}, {18.0, 92.0, true},   {18.0, 91.9, false},
      {74.0, 120.0, true},  {17.9, 120.0, false},  {-1.0, 100.0, false}, {181.0, 100.0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(in_perched_body(c.dx, c.dy), c.body) << c.dx << "," << c.dy;
}

}  // namespace
