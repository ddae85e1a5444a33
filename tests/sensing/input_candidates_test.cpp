#include "sensing/input_candidates.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace pemo::sensing;

namespace {

InputCandidate box(CandidateOrigin origin, double w, double h) {
  InputCandidate c;
  c.origin = origin;
  c.has_rect = c.has_box = c.input_found = c.classified_input = true;
  c.left = c.box_left = 100;
  c.top = c.box_top = 100;
  c.right = c.box_right = 100 + w;
  c.bottom = c.box_bottom = 100 + h;
  c.container_width = 1200;
  c.container_height = 800;
  return c;
}

InputCandidate focused_input() {
  auto c = box(CandidateOrigin::focused_element, 400, 40);
  c.has_focus = c.has_text_edit = true;
  c.caret_evidence = 3;
  return c;
}

InputCandidate caret_box() {
  auto c = box(CandidateOrigin::caret, 300, 40);
  c.caret_evidence = 2;
  return c;
}

InputCandidate secure() {
  InputCandidate c;
  c.secure_input = c.secure_veto = true;
  return c;
}

}  // namespace

TEST(InputCandidateScore, the_worked_examples) {
  auto far_hint = caret_box();
  far_hint.hint_given = true;
  auto page = box(CandidateOrigin::focused_element, 1000, 700);
  page.container_width = 1040;
  page.container_height = 760;
  auto page_with_caret = page;
  page_with_caret.caret_evidence = 1;
  struct Case {
    const char* name;
    InputCandidate c;
    int raw;
  };
  const Case cases[] = {
      {"focused input 400 x 40", focused_input(), 32 + 4 + 32 + 25 + 8},
      {"caret box, caret window not focused", caret_box(), 32 + 18 + 8},
      {"the same with a hint 50 px away", far_hint, 40},
      {"a page-sized box without caret", page, 32 + 18 - 35},
      {"a page-sized box with caret evidence", page_with_caret, 32 + 18 + 10},
  };
  for (const auto& c : cases) EXPECT_EQ(input_candidate_raw_score(c.c), c.raw) << c.name;

  const auto best = rank_input_candidates({focused_input()});
  ASSERT_EQ(best.kind, RankingKind::chosen);
  EXPECT_EQ(best.score, 100) << "101 clamps to 100";
  EXPECT_EQ(rank_input_candidates({caret_box()}).score, 58);
  EXPECT_EQ(rank_input_candidates({far_hint}).kind, RankingKind::no_choice) << "40 is below 45";
}

TEST(InputCandidateScore, each_term_and_its_boundary) {
  auto with = [](auto change) {
    auto c = box(CandidateOrigin::cursor_point, 95, 17);  // 32 and nothing else
    change(c);
    return input_candidate_raw_score(c);
  };
  struct Case {
    const char* name;
    int raw;
    int expected;
  };
  const Case cases[] = {
      {"base", with([](InputCandidate&) {}), 32},
      {"text edit", with([](InputCandidate& c) { c.has_text_edit = true; }), 36},
      {"focus, caret origin", with([](InputCandidate& c) {
         c.has_focus = true;
         c.origin = CandidateOrigin::caret;
       }),
       52},
      {"focus, point origin", with([](InputCandidate& c) { c.has_focus = true; }), 64},
      {"no focus, focus window", with([](InputCandidate& c) { c.origin = CandidateOrigin::focus_window; }), 50},
      {"no focus, hint point", with([](InputCandidate& c) { c.origin = CandidateOrigin::hint_point; }), 32},
      {"caret evidence 1", with([](InputCandidate& c) { c.caret_evidence = 1; }), 42},
      {"caret evidence 2", with([](InputCandidate& c) { c.caret_evidence = 2; }), 50},
      {"near hint, hint origin", with([](InputCandidate& c) {
         c.hint_given = c.near_hint = true;
         c.origin = CandidateOrigin::hint_point;
       }),
       64},
      {"near hint, other origin", with([](InputCandidate& c) { c.hint_given = c.near_hint = true; }), 56},
      {"near hint without a hint", with([](InputCandidate& c) { c.near_hint = true; }), 32},
      {"climbed", with([](InputCandidate& c) { c.climbed_from_unusable = true; }), 40},
      {"96 x 18 is a good size", with([](InputCandidate& c) {
         c.box_right = c.box_left + 96;
         c.box_bottom = c.box_top + 18;
       }),
       40},
      {"96 x 440 is a good size", with([](InputCandidate& c) {
         c.box_right = c.box_left + 96;
         c.box_bottom = c.box_top + 440;
       }),
       40},
      {"96 x 441 is not", with([](InputCandidate& c) {
         c.box_right = c.box_left + 96;
         c.box_bottom = c.box_top + 441;
       }),
       32},
      {"covering the window (1110 x 660 of 1200 x 800)", with([](InputCandidate& c) {
         c.box_right = c.box_left + 1110;
         c.box_bottom = c.box_top + 660;
       }),
       32 - 35},
      {"just short of 0.92 of its width", with([](InputCandidate& c) {
         c.box_right = c.box_left + 1100;
         c.box_bottom = c.box_top + 660;
       }),
       32},
      {"just short of 0.82 of its height", with([](InputCandidate& c) {
         c.box_right = c.box_left + 1110;
         c.box_bottom = c.box_top + 650;
       }),
       32},
      {"covering, but with caret evidence", with([](InputCandidate& c) {
         c.box_right = c.box_left + 1110;
         c.box_bottom = c.box_top + 660;
         c.caret_evidence = 1;
       }),
       42},
      {"a window of 200 never counts as covered", with([](InputCandidate& c) {
         c.container_width = c.container_height = 200;
         c.box_right = c.box_left + 190;
         c.box_bottom = c.box_top + 190;
       }),
       40},
  };
  for (const auto& c : cases) EXPECT_EQ(c.raw, c.expected) << c.name;
}

TEST(InputCandidateRanking, a_password_field_anywhere_vetoes) {
  EXPECT_EQ(rank_input_candidates({secure(), focused_input()}).kind, RankingKind::veto);
  EXPECT_EQ(rank_input_candidates({focused_input(), secure()}).kind, RankingKind::veto);
  EXPECT_EQ(rank_input_candidates({}).kind, RankingKind::no_choice);
}

TEST(InputCandidateRanking, candidates_that_are_dropped) {
  struct Case {
    const char* name;
    void (*change)(InputCandidate&);
    bool kept;
  };
  const Case cases[] = {
      {"as is", [](InputCandidate&) {}, true},
      {"popup", [](InputCandidate& c) { c.popup = c.focus_in_popup = true; }, false},
      {"not classified as input", [](InputCandidate& c) { c.classified_input = false; }, false},
      {"no box", [](InputCandidate& c) { c.has_box = false; }, false},
      {"offscreen", [](InputCandidate& c) { c.offscreen = true; }, false},
      {"35.9 wide", [](InputCandidate& c) { c.box_right = c.box_left + 35.9; }, false},
      {"36 wide", [](InputCandidate& c) { c.box_right = c.box_left + 36; }, true},
      {"13.9 high", [](InputCandidate& c) { c.box_bottom = c.box_top + 13.9; }, false},
      {"14 high", [](InputCandidate& c) { c.box_bottom = c.box_top + 14; }, true},
      {"infinite width", [](InputCandidate& c) { c.box_right = std::numeric_limits<double>::infinity(); }, false},
      {"no height at all", [](InputCandidate& c) { c.box_bottom = std::numeric_limits<double>::quiet_NaN(); }, false},
  };
  for (const auto& c : cases) {
    auto cand = focused_input();
    c.change(cand);
    EXPECT_EQ(rank_input_candidates({cand}).kind, c.kept ? RankingKind::chosen : RankingKind::no_choice) << c.name;
  }
}

namespace {

// A box that covers nearly the whole window (1000 x 500) yet has the good-size bonus: 930 x 412.
InputCandidate covering(CandidateOrigin origin, double height = 412) {
  auto c = box(origin, 930, height);
  c.container_width = 1000;
  c.container_height = height > 440 ? 600 : 500;
  return c;
}

}  // namespace

TEST(InputCandidateRanking, the_keep_threshold_is_45_before_clamping) {
  auto forty_five = covering(CandidateOrigin::cursor_point);
  forty_five.has_focus = forty_five.climbed_from_unusable = true;  // 32 + 32 + 8 + 8 - 35
  auto forty_four = box(CandidateOrigin::caret, 95, 17);
  forty_four.has_focus = forty_four.hint_given = true;  // 32 + 20 + 10 - 18
  forty_four.caret_evidence = 1;
  ASSERT_EQ(input_candidate_raw_score(forty_five), 45);
  ASSERT_EQ(input_candidate_raw_score(forty_four), 44);
  const auto kept = rank_input_candidates({forty_four, forty_five});
  ASSERT_EQ(kept.kind, RankingKind::chosen);
  EXPECT_EQ(kept.score, 45);
  EXPECT_EQ(rank_input_candidates({forty_four}).kind, RankingKind::no_choice);
}

TEST(InputCandidateRanking, a_strong_hint_beats_a_higher_score) {
  auto hinted = box(CandidateOrigin::cursor_point, 95, 40);
  hinted.hint_given = hinted.near_hint = hinted.has_text_edit = true;  // 32 + 4 + 24 + 10
  hinted.caret_evidence = 1;
  auto strong = box(CandidateOrigin::focus_window, 300, 40);
  strong.has_focus = true;  // 32 + 32 + 18 + 8
  strong.caret_evidence = 2;
  ASSERT_EQ(input_candidate_raw_score(hinted), 70);
  ASSERT_EQ(input_candidate_raw_score(strong), 90);
  for (const auto& order : {std::vector{hinted, strong}, std::vector{strong, hinted}}) {
    const auto r = rank_input_candidates(order);
    ASSERT_EQ(r.kind, RankingKind::chosen);
    EXPECT_EQ(r.score, 70);
    EXPECT_EQ(r.chosen->origin, CandidateOrigin::cursor_point);
  }
}

TEST(InputCandidateRanking, a_hint_is_strong_only_from_a_score_of_54) {
  // With a near hint no score of exactly 54 exists: the steps around it are 53 and 55.
  auto fifty_three = covering(CandidateOrigin::cursor_point, 500);
  fifty_three.has_focus = fifty_three.hint_given = fifty_three.near_hint = true;  // 32 + 32 + 24 - 35
  auto fifty_five = covering(CandidateOrigin::focus_window);
  fifty_five.hint_given = fifty_five.near_hint = fifty_five.climbed_from_unusable = true;  // 32 + 18 + 24 + 8 + 8 - 35
  const auto rival = box(CandidateOrigin::focused_element, 300, 40);                       // 32 + 18 + 8
  ASSERT_EQ(input_candidate_raw_score(fifty_three), 53);
  ASSERT_EQ(input_candidate_raw_score(fifty_five), 55);
  ASSERT_EQ(input_candidate_raw_score(rival), 58);
  EXPECT_EQ(rank_input_candidates({rival, fifty_three}).score, 58);
  EXPECT_EQ(rank_input_candidates({rival, fifty_five}).score, 55);
}

TEST(InputCandidateRanking, equal_scores_go_by_origin_priority_whatever_the_order) {
  auto focused = box(CandidateOrigin::focused_element, 300, 40);  // 32 + 18 + 8 = 58
  auto cursor = box(CandidateOrigin::cursor_point, 300, 40);
  cursor.caret_evidence = 2;  // 32 + 18 + 8 = 58
  ASSERT_EQ(input_candidate_raw_score(focused), input_candidate_raw_score(cursor));
  EXPECT_EQ(rank_input_candidates({cursor, focused}).chosen->origin, CandidateOrigin::focused_element);
  EXPECT_EQ(rank_input_candidates({focused, cursor}).chosen->origin, CandidateOrigin::focused_element);
  // Fully equal candidates keep the earlier one.
  auto first = focused;
  first.text = "first";
  auto second = focused;
  second.text = "second";
  EXPECT_EQ(rank_input_candidates({first, second}).chosen->text, "first");
}
