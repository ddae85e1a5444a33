#include "sensing/foreground_target.hpp"

#include "sensing/window_classification.hpp"

namespace pemo::sensing {

ForegroundTarget probe_foreground_target(FocusProbe& probe, const std::optional<ForegroundAppSnapshot>& snapshot) {
  if (!snapshot) return {};
  ForegroundTarget target{snapshot->process_name, std::nullopt, snapshot->pid, snapshot->window_id};
  if (is_terminal_app(snapshot->process_name)) {
    target.terminal = true;
    return target;
  }
  const FocusProbeResult reply =
      probe.request_focus_probe({snapshot->pid, snapshot->window, std::nullopt, true, kForegroundTargetWaitMs});
  target.text = reply.text;
  target.input_found = reply.input_found;
  target.secure_input = reply.secure_input;
  return target;
}

}  // namespace pemo::sensing
