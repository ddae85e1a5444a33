#include "shell/companion_loop_task.hpp"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "companion/companion_loop.hpp"
#include "sensing/raw_input_counters.hpp"
#include "shell/loop_shell_ops.hpp"

namespace pemo::shell {

namespace {

constexpr std::uint64_t kLoopPeriodMs = companion::kLoopPeriod / 1'000'000U;

void write_to_stderr(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// Everything one run of the loop holds. Passes never overlap: a tick that finds the previous
// pass still running is skipped.
struct LoopTask {
  LoopTask(App& app, std::shared_ptr<companion::CompanionActivityShared> shared_frame)
      : shell(app),
        frame(std::move(shared_frame)),
        state(companion::start_companion_loop_state(app.clock.monotonic_ns(), app.clock.wall_ms())),
        ctx{app.clock,
            app.state.companion_controller,
            *frame,
            sensing::process_raw_input_counters(),
            app.desktop,
            app.focus_probe,
            app.state.audio_sender,
            shell,
            magic,
            write_to_stderr} {}

  void tick() {
    if (running.test_and_set()) return;
    companion::run_pass(state, ctx);
    running.clear();
  }

  LoopShellOps shell;
  companion::IdleMagicHint magic;
  std::shared_ptr<companion::CompanionActivityShared> frame;
  companion::CompanionLoopState state;
  companion::CompanionLoopContext ctx;
  std::atomic_flag running;
};

}  // namespace

void spawn_companion_activity_loop(App& app, std::shared_ptr<companion::CompanionActivityShared> shared) {
  auto task = std::make_shared<LoopTask>(app, std::move(shared));
  app.runtime.every(kLoopPeriodMs, [task] { task->tick(); });
}

}  // namespace pemo::shell
