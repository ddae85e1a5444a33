// Counts every allocation of the benchmark program that links allocation_count.cpp, so that a
// benchmark can report allocations per call.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace pemo::bench {

[[nodiscard]] std::uint64_t allocations_so_far();

// Sets the counter `name` to the allocations since `before`, per iteration.
inline void report_allocations(benchmark::State& state, std::uint64_t before, const std::string& name) {
  const auto allocations = static_cast<double>(allocations_so_far() - before);
  state.counters[name] = allocations / static_cast<double>(state.iterations());
}

}  // namespace pemo::bench
