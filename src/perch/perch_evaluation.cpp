#include "perch/perch_evaluation.hpp"

#include "perch/rim_geometry.hpp"
#include "sensing/probe_scope.hpp"
#include "sensing/window_classification.hpp"

namespace pemo::perch {

namespace {

constexpr double kRimShare = 0.78;
constexpr std::uint8_t kConfidenceWithoutScore = 80;

PerchEvaluation definite_no_input(std::uint32_t window_id) { return {std::nullopt, window_id, false, true, 0}; }

PerchEvaluation place_on_box(const sensing::ForegroundAppSnapshot& snapshot, const sensing::FocusProbeResult& reply) {
  const sensing::InputBox box{reply.left, reply.right, reply.top, reply.bottom, snapshot.window_id};
  const RimSpan span = rim_span(box);
  const double rim_x = rim_x_at(span, kRimShare);
  const auto side = choose_rim_side(
      {box.left, box.right, box.bottom, rim_x, box.top, snapshot.left, snapshot.right, snapshot.work_top});
  if (!side) return {std::nullopt, snapshot.window_id, false, false, 0};
  sensing::PerchTarget target{box, snapshot.process_name, std::string(side->source), side->x, side->y};
  const std::uint8_t confidence = reply.has_confidence ? reply.confidence : kConfidenceWithoutScore;
  return {std::move(target), snapshot.window_id, false, true, confidence};
}

}  // namespace

PerchEvaluation evaluate_perch_target(PerchProbe env, const sensing::ForegroundAppSnapshot& snapshot,
                                      std::optional<sensing::Point> hint, std::uint64_t wait_ms) {
  const std::uint32_t window_id = snapshot.window_id;
  if (const sensing::ProbeScope* scope = sensing::current_probe_scope();
      scope && scope->expired(env.clock.monotonic_ns())) {
    return {std::nullopt, window_id, false, false, 0};
  }
  if (sensing::is_terminal_app(snapshot.process_name)) return definite_no_input(window_id);
  const sensing::FocusProbeResult reply =
      env.probe.request_focus_probe({snapshot.pid, snapshot.window, hint, false, wait_ms});
  if (reply.focus_in_popup) return {std::nullopt, window_id, true, true, 0};
  if (reply.secure_input) return definite_no_input(window_id);
  if (!reply.input_found) return {std::nullopt, window_id, false, reply.has_confidence, reply.confidence};
  if (!reply.has_rect) return {std::nullopt, window_id, false, false, 0};
  return place_on_box(snapshot, reply);
}

}  // namespace pemo::perch
