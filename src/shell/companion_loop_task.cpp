#include "shell/companion_loop_task.hpp"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "companion/companion_loop.hpp"
#include "sensing/raw_input_decoder.hpp"
#include "shell/app_services.hpp"
#include "shell/loop_shell_ops.hpp"

namespace pemo::shell {

namespace {

constexpr std::uint64_t kLoopPeriodMs = companion::kLoopPeriod / 1'000'000U;

prefs::MagicOptimizeSettings magic_settings(state::App& app) {
  return app.state.user_preferences.read_or(prefs::MagicOptimizeSettings{},
                                            [](const prefs::StoredUserPreferences& p) { return p.magic_optimize; });
}

// Counted off the loop's thread: the count saves the preferences file.
void count_magic_stat(state::App& app, prefs::MagicStat stat) {
  app.runtime.spawn_blocking([&app, stat] {
    auto ctx = preferences_context(app);
    prefs::bump_magic_stat(ctx, app.host.app_data_dir(), stat);
  });
}

void write_to_stderr(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// Everything one run of the loop holds. Passes never overlap: a tick that finds the previous
// pass still running is skipped.
struct LoopTask {
  LoopTask(state::App& app, std::shared_ptr<companion::CompanionActivityShared> shared_frame)
      : shell(app),
        magic(
            app.state.magic_runtime, [&app] { return magic_settings(app); },
            [&app](prefs::MagicStat stat) { count_magic_stat(app, stat); }),
        frame(std::move(shared_frame)),
        state(companion::start_companion_loop_state(app.clock.monotonic_ns(), app.clock.wall_ms())),
        ctx{app.clock,
            app.state.companion_controller,
            *frame,
            app.raw_input,
            sensing::process_pointer_poll(),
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
  companion::RuntimeMagicHint magic;
  std::shared_ptr<companion::CompanionActivityShared> frame;
  companion::CompanionLoopState state;
  companion::CompanionLoopContext ctx;
  std::atomic_flag running;
};

}  // namespace

void spawn_companion_activity_loop(state::App& app, std::shared_ptr<companion::CompanionActivityShared> shared) {
  auto task = std::make_shared<LoopTask>(app, std::move(shared));
  app.runtime.every(kLoopPeriodMs, [task] { task->tick(); });
}

}  // namespace pemo::shell
