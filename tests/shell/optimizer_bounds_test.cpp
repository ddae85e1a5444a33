// The bounds file: its bytes, the reader's accepted and refused forms, rounding.
#include "shell/state/optimizer_bounds.hpp"

#include <gtest/gtest.h>

namespace pemo::shell {
namespace {

TEST(BoundsFile, pretty_form_with_fractions_and_no_trailing_newline) {
  state::OptimizerWindowBounds b;
  b.logical_x = 120;
  b.logical_y = 64.5;
  b.customized = true;
  b.panel_height = 400;  // memory only
  EXPECT_EQ(state::optimizer_bounds_file_text(b),
            "{\n  \"logicalX\": 120.0,\n  \"logicalY\": 64.5,\n  \"logicalW\": 412.0,\n  \"customized\": true\n}");
  EXPECT_EQ(state::read_optimizer_bounds(state::optimizer_bounds_file_text(b))->logical_y, 64.5);
}

TEST(BoundsFile, reader_accepts_the_two_forms_and_refuses_the_rest) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {R"({"logicalX": 10, "logicalY": 20, "logicalW": 500, "customized": true, "extra": 1})", true},
      {R"({"customized": false, "logicalW": 1e3, "logicalY": -2.5, "logicalX": 0})", true},
      {R"({"logicalX": 10, "logicalY": 20, "logicalW": 500})", false},
      {"[10, 20, 500, true]", true},
      {"[10, 20, 500]", false},
      {"[10, 20, 500, true, 1]", false},
      {R"({"logicalX": 10, "logicalX": 11, "logicalY": 20, "logicalW": 500, "customized": true})", false},
      {R"({"logicalX": "10", "logicalY": 20, "logicalW": 500, "customized": true})", false},
      {R"({"logicalX": 10, "logicalY": 20, "logicalW": 500, "customized": 1})", false},
      {"[10, 20, 500, true] x", false},
      {"[10, 20, 500, true]  \n", true},
      {"", false},
      {"null", false},
      {R"({"logicalX": 1e400, "logicalY": 20, "logicalW": 500, "customized": true})", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(state::read_optimizer_bounds(c.text).has_value(), c.accepted) << c.text;
  }
  const auto extra =
      state::read_optimizer_bounds(R"({"logicalX": 10, "logicalY": 20, "logicalW": 500, "customized": true})");
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->logical_w, 500.0);
  EXPECT_EQ(extra->panel_height, 280.0);  // in-memory members at their defaults
  EXPECT_FALSE(extra->last_logical_size);
}

TEST(BoundsFile, sizes_round_half_away_and_clamp) {
  EXPECT_EQ(state::round_to_u32(411.5), 412U);
  EXPECT_EQ(state::round_to_u32(-3), 0U);
  EXPECT_EQ(state::round_to_u32(1e12), 4294967295U);
  EXPECT_EQ(state::round_to_u32(std::nan("")), 0U);
}

}  // namespace
}  // namespace pemo::shell
