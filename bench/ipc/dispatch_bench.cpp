// Dispatching a small synchronous command: decode the arguments, run the body, encode the result.
#include <benchmark/benchmark.h>

#include "core/json_write.hpp"
#include "core/runtime.hpp"
#include "ipc/dispatcher.hpp"

namespace {

struct PinnedArgs {
  bool pinned = false;
};

const pemo::core::json::RecordFields<PinnedArgs>& describe(std::type_identity<PinnedArgs>) {
  static const pemo::core::json::RecordFields<PinnedArgs> fields{
      "PinnedArgs", {pemo::core::json::field("pinned", &PinnedArgs::pinned)}};
  return fields;
}

void BM_dispatch_small_sync_command(benchmark::State& state) {
  pemo::core::ManualClock clock;
  pemo::core::VirtualRuntime runtime{clock};
  pemo::ipc::Dispatcher dispatcher{runtime};
  dispatcher.attach<PinnedArgs>("set_pinned_state", [](const PinnedArgs& args) -> pemo::ipc::Answer {
    return pemo::core::json::Writer().boolean(args.pinned).take();
  });
  const pemo::platform::PageCall call{"set_pinned_state", R"({"pinned":true})", "optimizer"};
  std::string last;
  for (auto _ : state) {
    dispatcher.dispatch(call, [&last](pemo::platform::PageAnswer a) { last = std::move(*a); });
    benchmark::DoNotOptimize(last);
  }
}
BENCHMARK(BM_dispatch_small_sync_command);

}  // namespace

BENCHMARK_MAIN();
