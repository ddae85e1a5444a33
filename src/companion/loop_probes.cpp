#include "companion/loop_probes.hpp"

#include "sensing/probe_scope.hpp"
#include "sensing/window_classification.hpp"

namespace pemo::companion {

namespace {

template <class Work>
auto run_loop_probe(CompanionLoopContext& ctx, const CompanionProbe& probe, Instant deadline, Work&& work) {
  return sensing::run_probe(sensing::ProbeScope{probe.generation, probe.value, deadline}, ctx.clock,
                            std::forward<Work>(work));
}

}  // namespace

CompanionProbe probe_of(const LoopPass& pass) { return CompanionProbe{pass.generation, pass.generation_value}; }

std::optional<sensing::ForegroundCapture> probe_foreground_window(CompanionLoopContext& ctx,
                                                                  const CompanionProbe& probe, Instant deadline) {
  return run_loop_probe(ctx, probe, deadline, [&] { return ctx.shell.capture_foreground_app(); });
}

void probe_wake_accessibility(CompanionLoopContext& ctx, const CompanionProbe& probe, Instant deadline,
                              std::uint32_t pid) {
  if (pid < 1) return;
  (void)run_loop_probe(ctx, probe, deadline, [&] {
    ctx.focus_probe.wake_accessibility(pid);
    return true;
  });
}

bool probe_refresh_perch(CompanionLoopContext& ctx, const CompanionProbe& probe, Instant deadline,
                         sensing::PerchState& copy, const sensing::ForegroundAppSnapshot& snapshot, Instant now,
                         bool typed, bool window_moved) {
  return run_loop_probe(
             ctx, probe, deadline,
             [&] {
               perch::refresh_perch_target({ctx.focus_probe, ctx.clock}, copy, &snapshot, now, typed, window_moved);
               return true;
             })
      .has_value();
}

bool probe_acquire_perch(CompanionLoopContext& ctx, const CompanionProbe& probe, Instant deadline,
                         sensing::PerchState& copy, const sensing::ForegroundAppSnapshot& snapshot, Instant now,
                         perch::AcquireTrigger trigger) {
  return run_loop_probe(ctx, probe, deadline,
                        [&] {
                          perch::acquire_perch_target({ctx.focus_probe, ctx.clock}, copy, &snapshot, now, trigger);
                          return true;
                        })
      .has_value();
}

std::optional<FocusTarget> probe_focus_target(CompanionLoopContext& ctx, const CompanionProbe& probe, Instant deadline,
                                              const sensing::ForegroundAppSnapshot& snapshot) {
  return run_loop_probe(ctx, probe, deadline, [&] {
    const std::uint64_t wait_ms = kFocusTargetDeadline / 1'000'000U;
    return FocusTarget{
        snapshot.pid, snapshot.window,
        ctx.focus_probe.request_focus_probe({snapshot.pid, snapshot.window, std::nullopt, true, wait_ms}),
        snapshot.process_name, sensing::is_terminal_app(snapshot.process_name)};
  });
}

}  // namespace pemo::companion
