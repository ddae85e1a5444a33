// What one perch decision costs once the probe has answered: the pass's evaluation turned into a
// stay, a follow or a new target. The probe's own wait is left out (it is the desktop's).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "allocation_count.hpp"
#include "perch/perch_decision.hpp"

using namespace pemo::sensing;
using namespace pemo::perch;

namespace {

constexpr Nanos kPass = 32 * kMs;

PerchEvaluation saw(double top, const char* app) {
  const InputBox box{100.0, 500.0, top, top + 40.0, 5};
  return {PerchTarget{box, app, "input_box", 236.88, top - 180.0}, 5U, false, true, 90};
}

// Perched while the user types; the box grows and shrinks by a line: a spring follow each call.
void BM_PerchDecisionFollowsTheBox(benchmark::State& state) {
  PerchState s;
  s.resting_position = Point{900.0, 600.0};
  s.preferred_rim_ratios["editor"] = 0.5;
  const PerchEvaluation evaluations[] = {saw(500.0, "editor"), saw(464.0, "editor")};
  Instant now = 100 * kSecond;
  std::uint64_t i = 0;
  update_perch_target(s, evaluations[0], now, true, std::nullopt);
  const std::uint64_t before = pemo::bench::allocations_so_far();
  for (auto _ : state) {
    now += kPass;
    update_perch_target(s, evaluations[++i % 2], now, true, std::nullopt);
    benchmark::DoNotOptimize(s.motion_to);
  }
  pemo::bench::report_allocations(state, before, "allocs_per_call");
}
BENCHMARK(BM_PerchDecisionFollowsTheBox);

// The probe missed the box while the pet is perched: the missing-target wait, no new target.
void BM_PerchDecisionMissedBox(benchmark::State& state) {
  PerchState s;
  s.resting_position = Point{900.0, 600.0};
  update_perch_target(s, saw(500.0, "editor"), 100 * kSecond, true, std::nullopt);
  const PerchEvaluation missed{std::nullopt, 5U, false, false, 0};
  Instant now = 100 * kSecond;
  const std::uint64_t before = pemo::bench::allocations_so_far();
  for (auto _ : state) {
    now += kMs;  // stays inside the 320 ms wait only briefly: re-anchor as typing would
    s.anchor_at = now;
    s.target_missing_since.reset();
    update_perch_target(s, missed, now, false, std::nullopt);
    benchmark::DoNotOptimize(s.target_missing_since);
  }
  pemo::bench::report_allocations(state, before, "allocs_per_call");
}
BENCHMARK(BM_PerchDecisionMissedBox);

}  // namespace

BENCHMARK_MAIN();
