// The focused-input probe's findings, one per source, and the ranking that picks the box the
// character perches on. A password field anywhere among them vetoes the whole probe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pemo::sensing {

enum class CandidateOrigin : std::uint8_t {
  focused_element = 0,
  focus_window = 1,
  hint_point = 2,
  cursor_point = 3,
  caret = 5,
};

struct InputCandidate {
  bool has_rect = false;
  double left = 0.0;  // logical pixels
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
  std::optional<std::string> text;
  bool has_confidence = false;  // filled only in the probe's final result
  std::uint8_t confidence = 0;
  bool input_found = false;
  bool secure_input = false;
  bool focus_in_popup = false;
  bool has_box = false;  // the scored rectangle
  double box_left = 0.0;
  double box_top = 0.0;
  double box_right = 0.0;
  double box_bottom = 0.0;
  double container_width = 200.0;  // logical size of the probed window, each at least 200
  double container_height = 200.0;
  bool has_focus = false;
  bool classified_input = false;
  bool has_text_edit = false;
  bool secure_veto = false;
  bool popup = false;
  bool offscreen = false;
  bool climbed_from_unusable = false;
  bool hint_given = false;
  bool near_hint = false;           // the hint point lies within 36 px of the box
  std::uint8_t caret_evidence = 0;  // 0..3
  CandidateOrigin origin = CandidateOrigin::focused_element;
};

// The candidate's score before clamping (the keep threshold applies to it).
[[nodiscard]] int input_candidate_raw_score(const InputCandidate& c);

enum class RankingKind : std::uint8_t { veto, no_choice, chosen };

struct CandidateRanking {
  RankingKind kind = RankingKind::no_choice;
  std::optional<InputCandidate> chosen;
  std::uint8_t score = 0;  // 0..100
};

[[nodiscard]] CandidateRanking rank_input_candidates(std::vector<InputCandidate> candidates);

}  // namespace pemo::sensing
