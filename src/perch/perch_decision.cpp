#include "perch/perch_decision.hpp"

#include <cmath>

#include "perch/perch_motion.hpp"
#include "perch/perch_operations.hpp"
#include "perch/rim_geometry.hpp"

namespace pemo::perch {

namespace {

constexpr std::uint8_t kDropBelow = 45;
constexpr std::uint8_t kKeepFrom = 70;
constexpr std::uint8_t kRememberFrom = 65;
constexpr double kGrowthSlack = 8.0;
constexpr double kGrowthLine = 12.0;
constexpr sensing::Nanos kTypedRecently = 900 * sensing::kMs;
constexpr sensing::Nanos kPendingLife = 4'500 * sensing::kMs;
constexpr sensing::Nanos kGraceLength = 4'500 * sensing::kMs;
constexpr double kNearSideways = 22.0;
constexpr double kNearVertically = 20.0;

// Everything one decision needs to know about its pass.
struct Pass {
  PerchEvaluation& e;
  sensing::Instant now;
  bool typed;
  std::optional<sensing::Point> point;
  std::optional<sensing::PerchTarget>& candidate;
  bool grew;
};

bool box_grew(const sensing::PerchState& s, const std::optional<sensing::PerchTarget>& candidate) {
  if (!s.last_input_box || !candidate || !candidate->box) return false;
  const sensing::InputBox& before = *s.last_input_box;
  const sensing::InputBox& now = *candidate->box;
  return before.window_id == now.window_id && std::abs(before.left - now.left) <= kGrowthSlack &&
         std::abs(before.right - now.right) <= kGrowthSlack && std::abs(before.bottom - now.bottom) <= kGrowthSlack &&
         before.top - now.top >= kGrowthLine;
}

// Both the perched box and the evaluation name a window, and not the same one.
bool other_window(const sensing::PerchState& s, const PerchEvaluation& e) {
  return s.current_target && s.current_target->box && e.window_id && s.current_target->box->window_id != *e.window_id;
}

bool definite_no_input(const PerchEvaluation& e) { return e.answered && e.confidence == 0 && !e.keep_current; }

bool passes_confidence_gate(const sensing::PerchState& s, const Pass& p) {
  if (p.e.confidence < kDropBelow) return false;
  if (p.e.confidence >= kKeepFrom) return true;
  return p.typed || s.perched() || p.point.has_value() || p.grew;
}

bool typed_lately(const sensing::PerchState& s, const Pass& p) {
  return p.typed || (s.last_typed_at && sensing::age(*s.last_typed_at, p.now) <= kTypedRecently);
}

bool pending_usable(const sensing::PerchState& s, const Pass& p) {
  if (!s.pending_candidate || sensing::age(s.pending_since, p.now) > kPendingLife) return false;
  return !p.e.window_id || s.pending_window_id == 0 || s.pending_window_id == *p.e.window_id;
}

// A box missed while the user types is taken from the one seen shortly before; a box seen with
// enough confidence is remembered for such passes.
void use_or_remember_pending(sensing::PerchState& s, Pass& p) {
  if (!p.candidate) {
    const bool miss = !(p.e.answered && p.e.confidence == 0) && !p.e.keep_current;
    if (miss && typed_lately(s, p) && pending_usable(s, p)) p.candidate = s.pending_candidate;
    return;
  }
  if (p.candidate->source != sensing::kSourceInputBox || (p.e.answered && p.e.confidence < kRememberFrom)) return;
  s.pending_candidate = p.candidate;
  s.pending_window_id = p.candidate->box ? p.candidate->box->window_id : p.e.window_id.value_or(0);
  s.pending_since = p.now;
}

// The pointer of this pass: its own point, else a press through the pet that still counts.
std::optional<sensing::Point> pass_pointer(sensing::PerchState& s, const Pass& p) {
  if (p.point) return p.point;
  const bool candidate_box = p.candidate && p.candidate->box;
  const auto window = candidate_box ? std::optional<std::uint32_t>(p.candidate->box->window_id) : std::nullopt;
  return use_pointer_hold(s.pointer_hold, window, p.now);
}

bool near_box(const sensing::InputBox& box, sensing::Point at) {
  return at.x >= box.left - kNearSideways && at.x <= box.right + kNearSideways && at.y >= box.top - kNearVertically &&
         at.y <= box.bottom + kNearVertically;
}

// Whether the user is engaged with the box; false when the pass ends here.
bool engage(sensing::PerchState& s, Pass& p) {
  const std::optional<sensing::Point> pointer = pass_pointer(s, p);
  bool engaged = p.typed;
  if (p.candidate && p.candidate->box) {
    engaged = engaged || (pointer && near_box(*p.candidate->box, *pointer));
    if (!engaged && !s.magic_active && !sensing::running(s.magic_keep_until, p.now)) engaged = p.grew;
    s.last_input_box = p.candidate->box;
  } else if (!s.perched()) {
    s.last_input_box.reset();
  }
  if (engaged) {
    s.anchor_at = p.now;
    s.pointer_hold.state = sensing::PointerHoldState::none;
  }
  return engaged || s.perched();
}

void apply_candidate(sensing::PerchState& s, Pass& p) {
  sensing::PerchTarget target = std::move(*p.candidate);
  if (target.source == sensing::kSourceInputBox && target.box) {
    if (const auto ratio = s.preferred_rim_ratios.find(target.app); ratio != s.preferred_rim_ratios.end()) {
      target.x = rim_x_at(rim_span(*target.box), ratio->second) - sensing::kPetCentreOffset;
    }
  }
  s.target_missing_since.reset();
  s.pointer_hold.state = sensing::PointerHoldState::none;
  const bool follow = s.perched() && s.current_target->app == target.app;
  start_perch_move(s, {target.x, target.y}, follow);
  s.current_target = std::move(target);
}

// The steps after the candidate is known; each answers true when the pass ends there.
bool settles_on_pointer_over_pet(sensing::PerchState& s, const Pass& p) {
  if (!s.perched() || !p.point) return false;
  if (!in_perched_body(p.point->x - s.current_target->x, p.point->y - s.current_target->y)) return false;
  settle_perch(s, p.now);
  return true;
}

bool waits_out_popup(sensing::PerchState& s, const Pass& p) {
  if (p.e.keep_current && s.perched() && !other_window(s, p.e)) {
    s.anchor_at = p.now;
    s.grace_until = p.now + kGraceLength;
    s.target_missing_since.reset();
    return true;
  }
  if (!p.e.keep_current) s.grace_until.reset();
  return false;
}

bool leaves_when_unanchored(sensing::PerchState& s, const Pass& p) {
  if (sensing::held(s, p.now) || (s.anchor_at && sensing::age(*s.anchor_at, p.now) < sensing::kAnchorLife))
    return false;
  s.target_missing_since.reset();
  if (s.perched()) leave_perch(s, p.now);
  return true;
}

}  // namespace

void update_perch_target(sensing::PerchState& s, PerchEvaluation e, sensing::Instant now, bool typed,
                         std::optional<sensing::Point> point) {
  std::optional<sensing::PerchTarget>& candidate = e.target;
  Pass p{e, now, typed, point, candidate, box_grew(s, candidate)};
  if (typed) s.last_typed_at = now;
  if (definite_no_input(e)) {
    s.pending_candidate.reset();
    candidate.reset();
    if (s.perched() && !sensing::held(s, now) && !other_window(s, e)) {
      leave_perch(s, now);
      return;
    }
  }
  if (sensing::running(s.burst_until, now)) {
    if (s.perched()) s.target_missing_since.reset();
    return;
  }
  if (e.answered && candidate && !passes_confidence_gate(s, p)) candidate.reset();
  use_or_remember_pending(s, p);
  if (settles_on_pointer_over_pet(s, p) || waits_out_popup(s, p)) return;
  if (s.perched() && sensing::held(s, now) && !candidate) {
    s.target_missing_since.reset();
    return;
  }
  if (!engage(s, p) || leaves_when_unanchored(s, p)) return;
  if (!candidate) {
    check_perch_target_lost(s, now);
    return;
  }
  apply_candidate(s, p);
}

}  // namespace pemo::perch
