#include "shell/companion_switch.hpp"

#include "audio/audio_command.hpp"
#include "companion/pet_transitions.hpp"
#include "companion_store/companion_config.hpp"
#include "ipc/events.hpp"

namespace pemo::shell {

namespace {

std::expected<bool, std::string> set_controller(state::App& app, bool on) {
  return app.state.companion_controller.with_or_reject([&app, on](companion::CompanionController& c) {
    companion::set_companion_active(c, on, app.clock);
    return c.companion_enabled;
  });
}

std::expected<bool, std::string> switch_companion(state::App& app, bool enabled) {
  // Off takes effect before the file is written, so a failed write still silences the companion.
  if (!enabled) {
    if (auto off = set_controller(app, false); !off) return off;
    app.state.audio_sender.send(audio::SetCompanionActive{false});
  }
  const auto folder = app.host.app_data_dir();
  if (!folder) return std::unexpected(folder.error());
  if (auto written = companion_store::write_companion_enabled_flag(*folder, enabled); !written) {
    return std::unexpected(std::move(written.error().text));
  }
  const auto now_on = set_controller(app, enabled);
  if (!now_on) return now_on;
  app.state.audio_sender.send(audio::SetCompanionActive{*now_on});
  const bool tray_built =
      app.state.tray_menu.read_or(false, [](const std::optional<state::TrayMenuHandles>& h) { return h.has_value(); });
  const bool english = app.state.english_ui.load(std::memory_order_relaxed);
  platform::Host& host = app.host;
  host.post_to_main([&host, tray_built, english, on = *now_on] {
    if (tray_built) (void)host.set_menu_text("toggle_companion", toggle_companion_text(on, english));
    ipc::event::emit_bool(host, ipc::event::kCompanionEnabledChanged, on);
  });
  return now_on;
}

}  // namespace

std::string_view toggle_companion_text(bool on, bool english) {
  if (on) return english ? "✓ Companion & Typing SFX: On (Click to Pause)" : "✓ 伴写与打字音效：已开启（点击暂停）";
  return english ? "▶ Companion & Typing SFX: Paused (Click to Resume)" : "▶ 伴写与打字音效：已暂停（点击恢复）";
}

std::expected<bool, std::string> apply_companion_enabled(state::App& app, bool enabled) {
  auto switched = app.state.companion_switch_lock.with_or_reject([&](bool&) { return switch_companion(app, enabled); });
  if (!switched) return std::unexpected(std::move(switched.error()));
  return std::move(*switched);
}

}  // namespace pemo::shell
