#include "shell/undo_key.hpp"

#include "core/hotkey.hpp"
#include "magic/magic_undo.hpp"
#include "shell/app_magic.hpp"

namespace pemo::shell {

namespace {

std::optional<std::uint32_t> offered_window(state::App& app) {
  return app.state.magic_runtime.read_or(std::optional<std::uint32_t>{}, &magic::undo_key_window);
}

std::optional<std::uint32_t> held_window(state::App& app) {
  return app.state.undo_key_window.read_or(std::optional<std::uint32_t>{},
                                           [](const std::optional<std::uint32_t>& w) { return w; });
}

void hold_window(state::App& app, std::optional<std::uint32_t> window) {
  app.state.undo_key_window.write_or_skip([&](std::optional<std::uint32_t>& w) { w = window; });
}

// Main thread only, so two reconciliations never interleave their host calls.
void reconcile_undo_key(state::App& app) {
  const auto wanted = offered_window(app);
  const auto held = held_window(app);
  if (wanted == held) return;
  if (held) (void)app.host.unregister_window_shortcut();
  const bool grabbed = wanted && app.host.register_window_shortcut(kUndoKey, *wanted).has_value();
  hold_window(app, grabbed ? wanted : std::nullopt);
}

}  // namespace

void sync_undo_key(state::App& app) {
  if (app.host.on_main_thread()) {
    reconcile_undo_key(app);
    return;
  }
  app.host.post_to_main([&app] { reconcile_undo_key(app); });
}

bool press_undo_key(state::App& app, std::string_view pressed) {
  const auto undo_key = core::parse_hotkey(kUndoKey);
  const auto key = core::parse_hotkey(pressed);
  if (!key || !undo_key || *key != *undo_key || !held_window(app)) return false;
  // While the key is down its grab keeps the focus from the window the text goes back into, so
  // the undo waits for the keys to be let go, off the main thread.
  app.runtime.spawn([&app] {
    AppMagicServices services(app);
    services.wait_for_shortcut_release();
    (void)magic::undo_last_magic_optimization(services);
  });
  return true;
}

}  // namespace pemo::shell
