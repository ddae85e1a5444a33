// A user's drag of the panel on the simulated desktop: one move event, from the window event to
// the scheduled save (median and p99 over repetitions), and a 1,000-event drag, which must end in
// one file write.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "support/booted_application.hpp"

namespace {

using pemo::test::BootedApplication;

std::expected<pemo::shell::AppConfiguration, std::string> pet_and_panel() {
  pemo::platform::WindowSpec pet;
  pet.label = "pet";
  pet.width = 180;
  pet.height = 220;
  pemo::platform::WindowSpec optimizer;
  optimizer.label = "optimizer";
  optimizer.width = 412;
  optimizer.height = 480;
  optimizer.visible = false;
  return pemo::shell::AppConfiguration{{pet, optimizer}, [](std::string_view) { return std::nullopt; }};
}

std::unique_ptr<BootedApplication> open_panel() {
  pemo::test::BootOptions options;
  options.build_configuration = pet_and_panel;
  options.agent_bridge_port = std::nullopt;
  auto boot = std::make_unique<BootedApplication>(std::move(options));
  (void)boot->invoke("toggle_optimizer_window", "{}");
  return boot;
}

double percentile(std::vector<double> v, double p) {
  std::ranges::sort(v);
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_user_move_to_scheduled_save(benchmark::State& state) {
  auto boot = open_panel();
  std::int32_t x = 100;
  for (auto _ : state) {
    boot->host.user_moves("optimizer", {++x % 1000, 500});
  }
  state.counters["saves_scheduled"] = static_cast<double>(boot->application->state().bounds_generation->load());
}
BENCHMARK(BM_user_move_to_scheduled_save)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", [](const std::vector<double>& v) { return percentile(v, 0.99); });

void BM_thousand_event_drag_writes_once(benchmark::State& state) {
  for (auto _ : state) {
    auto boot = open_panel();
    const auto file = boot->data_dir.path() / "optimizer_bounds.json";
    std::size_t writes = 0;
    for (int i = 0; i < 1000; ++i) {
      boot->host.user_moves("optimizer", {200 + i % 500, 400});
      boot->runtime->advance_ms(5);
      if (std::filesystem::exists(file)) ++writes;
    }
    boot->runtime->advance_ms(300);
    boot->runtime->wait_idle();
    if (std::filesystem::exists(file)) ++writes;
    state.counters["file_writes"] = static_cast<double>(writes);
  }
}
BENCHMARK(BM_thousand_event_drag_writes_once)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
