// The companion files as the pages poll them: the change stamp over 24 packs (asked every 3 s by
// each window) and the whole snapshot with every file at its limit (asked after each change).
// Peak resident memory is printed so the bound set by the limits shows.

#include <sys/resource.h>

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "companion_store/companion_file_io.hpp"
#include "companion_store/companion_snapshot.hpp"
#include "companion_store/companion_stamp.hpp"
#include "companion_store/default_companion_script.hpp"
#include "support/unique_temp_dir.hpp"

namespace pemo::companion_store {
namespace {

// A JSON object of exactly `size` bytes of valid UTF-8 (Chinese text, as packs carry).
std::string object_of(std::size_t size) {
  std::string text = "{\"p\":\"";
  while (text.size() + 3 + 2 <= size) text += "狐";
  text.resize(size - 2, ' ');
  return text + "\"}";
}

void fill(const std::filesystem::path& folder, bool at_limits) {
  (void)write_companion_file(folder / kScriptFileName,
                             at_limits ? object_of(kScriptLimit) : std::string(default_companion_script()),
                             core::WriteMode::replace);
  (void)write_companion_file(folder / kOverlayFileName, object_of(at_limits ? kOverlayLimit : 512),
                             core::WriteMode::replace);
  for (int i = 0; i < 24; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "pack%02d.pemopack.json", i);
    (void)write_companion_file(folder / kPacksFolderName / name, object_of(at_limits ? kPackLimit : 2048),
                               core::WriteMode::replace);
  }
}

void report_peak_memory(benchmark::State& state) {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_kib"] = static_cast<double>(usage.ru_maxrss);
}

void BM_CompanionConfigStamp24Packs(benchmark::State& state) {
  test::UniqueTempDir dir;
  fill(dir.path(), false);
  for (auto _ : state) benchmark::DoNotOptimize(compute_companion_config_stamp(dir.path()));
  report_peak_memory(state);
}
BENCHMARK(BM_CompanionConfigStamp24Packs)->Unit(benchmark::kMicrosecond);

void BM_ReadCompanionSnapshotAtLimits(benchmark::State& state) {
  test::UniqueTempDir dir;
  fill(dir.path(), true);
  bool seeded = true;
  for (auto _ : state) benchmark::DoNotOptimize(load_companion_snapshot(seeded, dir.path()));
  report_peak_memory(state);
}
BENCHMARK(BM_ReadCompanionSnapshotAtLimits)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pemo::companion_store

BENCHMARK_MAIN();
