// What one 8 ms pass of the companion loop spends on the pet's pointer and motion: the gesture
// classifier, the gaze and shake tracker, the idle stroll planner and the perch's motion step.
// The budget for all four together is under 1 µs and no allocation (they run 125 times a second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "allocation_count.hpp"
#include "companion/idle_stroll.hpp"
#include "companion/pet_gaze.hpp"
#include "companion/pointer_classifier.hpp"
#include "perch/perch_motion.hpp"

using namespace pemo::companion;
namespace sensing = pemo::sensing;
namespace perch = pemo::perch;

namespace {

constexpr Nanos kPass = 8'000'000;
constexpr double kDt = 0.008;

struct Tick {
  PetGestureState gesture;
  PetGazeState gaze;
  PetStrollState stroll;
  sensing::PerchState perch;
  PetWindowQueries queries{[](double, double) { return false; }, [](double, double) { return true; }};
  double stroll_x = 600.0;
  bool perch_to_right = true;

  Tick() {
    sensing::PerchTarget target;
    target.x = 500.0;
    target.y = 300.0;
    perch.current_target = target;
    perch.position = sensing::Point{500.0, 300.0};
    stroll.walking = true;
    stroll.target_x = 1'200.0;
  }

  // One pass: the pointer at (px, py) with the left button as given, the pet at (500, 300).
  void run(Instant now, double px, double py, bool left) {
    const PetScene scene{500.0, 300.0, false, false, true, false};
    benchmark::DoNotOptimize(classify_pet_pointer(gesture, now, {px, py, left}, scene, queries));
    const GazeInputs in{px, py, 500.0, 300.0, false, true, false, left};
    benchmark::DoNotOptimize(track_pet_gaze_and_dizzy(gaze, now, in));
    const StrollStep step = plan_pet_stroll(stroll, now, kDt, stroll_x, 16.0, 1'244.0, true);
    if (step.x) stroll_x = *step.x;
    if (!stroll.walking) {  // keep it walking: the walking pass is the dearer one
      stroll.walking = true;
      stroll.target_x = stroll_x < 600.0 ? 1'200.0 : 40.0;
    }
    if (!perch::step_perch_motion(perch, kDt)) {
      perch_to_right = !perch_to_right;
      perch::start_perch_move(perch, {perch_to_right ? 540.0 : 500.0, 300.0}, true);
    }
    benchmark::DoNotOptimize(perch.position);
  }
};

// The pointer circles in front of the pet's eyes with no button down.
void BM_PetTickPointerNearby(benchmark::State& state) {
  Tick tick;
  Instant now = 1'000'000'000;
  std::uint64_t i = 0;
  const std::uint64_t before = pemo::bench::allocations_so_far();
  for (auto _ : state) {
    now += kPass;
    const double a = static_cast<double>(++i % 64) * 0.098;
    tick.run(now, 594.0 + 60.0 * std::cos(a), 396.0 + 60.0 * std::sin(a), false);
  }
  pemo::bench::report_allocations(state, before, "allocs_per_pass");
}
BENCHMARK(BM_PetTickPointerNearby);

// The pointer shakes 30 px left and right in front of the eyes: reversals every pass.
void BM_PetTickShake(benchmark::State& state) {
  Tick tick;
  Instant now = 1'000'000'000;
  std::uint64_t i = 0;
  const std::uint64_t before = pemo::bench::allocations_so_far();
  for (auto _ : state) {
    now += kPass;
    tick.run(now, 594.0 + (++i % 2 == 0 ? 30.0 : 0.0), 396.0, false);
  }
  pemo::bench::report_allocations(state, before, "allocs_per_pass");
}
BENCHMARK(BM_PetTickShake);

// A left press on the body dragged around: a drag answer every pass.
void BM_PetTickDrag(benchmark::State& state) {
  Tick tick;
  Instant now = 1'000'000'000;
  tick.run(now, 590.0, 420.0, true);  // the press
  std::uint64_t i = 0;
  const std::uint64_t before = pemo::bench::allocations_so_far();
  for (auto _ : state) {
    now += kPass;
    tick.run(now, 590.0 + static_cast<double>(++i % 200), 420.0, true);
  }
  pemo::bench::report_allocations(state, before, "allocs_per_pass");
}
BENCHMARK(BM_PetTickDrag);

}  // namespace

BENCHMARK_MAIN();
