#include "sensing/foreground_memory.hpp"

namespace pemo::sensing {

std::optional<std::uint32_t> remember_foreground_window(const platform::Desktop& desktop,
                                                        LastExternalForeground& last) {
  const auto front = desktop.foreground_window();
  if (!front || front->pid < 1 || front->pid == desktop.own_pid()) return std::nullopt;
  last.write_or_skip([&](std::optional<ExternalForeground>& record) {
    record = ExternalForeground{front->pid, front->id};
  });
  return front->pid;
}

void refocus_remembered_window(platform::Desktop& desktop, LastExternalForeground& last, std::uint32_t pid) {
  if (pid < 1) return;
  const auto record = last.read_or(std::optional<ExternalForeground>{}, [](const auto& r) { return r; });
  if (!record || record->pid != pid) return;
  const auto now = desktop.window(record->window_id);
  if (!now || now->pid != pid || !now->visible || now->minimised) return;
  (void)desktop.activate(record->window_id);
}

}  // namespace pemo::sensing
