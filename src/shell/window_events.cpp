#include "shell/window_events.hpp"

namespace pemo::shell {

void on_window_event(App& app, const platform::WindowEvent& event) {
  using platform::WindowEventKind;
  const bool gained = event.kind == WindowEventKind::focused;
  if (event.kind != WindowEventKind::focused && event.kind != WindowEventKind::unfocused) return;
  if (event.label == "pet") app.state.pet_focused.store(gained, std::memory_order_relaxed);
  if (event.label == "optimizer") app.state.optimizer_focused.store(gained, std::memory_order_relaxed);
}

}  // namespace pemo::shell
