#include "sensing/input_candidates.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace pemo::sensing {

namespace {

constexpr double kMinBoxWidth = 36.0;
constexpr double kMinBoxHeight = 14.0;
constexpr int kKeepScore = 45;
constexpr int kHintStrongScore = 54;
constexpr std::array<int, 4> kCaretEvidenceScore = {0, 10, 18, 25};

[[nodiscard]] double box_width(const InputCandidate& c) { return c.box_right - c.box_left; }
[[nodiscard]] double box_height(const InputCandidate& c) { return c.box_bottom - c.box_top; }

[[nodiscard]] int focus_score(const InputCandidate& c) {
  if (c.has_focus) return c.origin == CandidateOrigin::caret ? 20 : 32;
  const bool focus_source = c.origin == CandidateOrigin::focused_element || c.origin == CandidateOrigin::focus_window;
  return focus_source ? 18 : 0;
}

[[nodiscard]] int hint_score(const InputCandidate& c) {
  if (!c.hint_given) return 0;
  if (!c.near_hint) return -18;
  return c.origin == CandidateOrigin::hint_point ? 32 : 24;
}

// A box that fills nearly the whole window is more likely a page than an input.
[[nodiscard]] bool covers_window(const InputCandidate& c, double w, double h) {
  return w >= 0.92 * c.container_width && c.container_width > 200.0 && c.container_height > 200.0 &&
         h >= 0.82 * c.container_height && c.caret_evidence == 0;
}

[[nodiscard]] int origin_priority(CandidateOrigin o) {
  switch (o) {
    case CandidateOrigin::hint_point:
      return 5;
    case CandidateOrigin::focused_element:
      return 4;
    case CandidateOrigin::focus_window:
      return 3;
    case CandidateOrigin::caret:
      return 2;
    case CandidateOrigin::cursor_point:
      return 1;
  }
  return 0;
}

[[nodiscard]] bool usable(const InputCandidate& c) {
  if (c.popup || !c.classified_input || !c.has_box || c.offscreen) return false;
  const double w = box_width(c);
  const double h = box_height(c);
  if (!std::isfinite(w) || !std::isfinite(h) || w < kMinBoxWidth || h < kMinBoxHeight) return false;
  return input_candidate_raw_score(c) >= kKeepScore;
}

struct Kept {
  InputCandidate candidate;
  std::uint8_t score;
  bool hint_strong;
};

[[nodiscard]] bool beats(const Kept& challenger, const Kept& best) {
  if (challenger.hint_strong != best.hint_strong) return challenger.hint_strong;
  if (challenger.score != best.score) return challenger.score > best.score;
  return origin_priority(challenger.candidate.origin) > origin_priority(best.candidate.origin);
}

}  // namespace

int input_candidate_raw_score(const InputCandidate& c) {
  const double w = box_width(c);
  const double h = box_height(c);
  int score = 32 + (c.has_text_edit ? 4 : 0);
  score += focus_score(c);
  score += kCaretEvidenceScore[std::min<std::size_t>(c.caret_evidence, kCaretEvidenceScore.size() - 1)];
  score += hint_score(c);
  if (c.climbed_from_unusable) score += 8;
  if (w >= 96.0 && h >= 18.0 && h <= 440.0) score += 8;
  if (covers_window(c, w, h)) score -= 35;
  return score;
}

CandidateRanking rank_input_candidates(std::vector<InputCandidate> candidates) {
  std::optional<Kept> best;
  for (auto& c : candidates) {
    if (c.secure_veto) return {RankingKind::veto, std::nullopt, 0};
    if (!usable(c)) continue;
    const auto score = static_cast<std::uint8_t>(std::clamp(input_candidate_raw_score(c), 0, 100));
    Kept kept{std::move(c), score, false};
    kept.hint_strong = kept.candidate.hint_given && kept.candidate.near_hint && score >= kHintStrongScore;
    if (!best || beats(kept, *best)) best = std::move(kept);
  }
  if (!best) return {RankingKind::no_choice, std::nullopt, 0};
  return {RankingKind::chosen, std::move(best->candidate), best->score};
}

}  // namespace pemo::sensing
