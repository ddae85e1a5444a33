#include "shell/app_magic.hpp"

#include <future>
#include <thread>

#include "audio/audio_engine.hpp"
#include "ipc/events.hpp"
#include "magic/magic_cast.hpp"
#include "magic/magic_publish.hpp"
#include "perch/perch_operations.hpp"
#include "prefs/preferences_writer.hpp"
#include "sensing/activity_commands.hpp"
#include "sensing/desktop_queries.hpp"
#include "sensing/foreground_memory.hpp"
#include "shell/app_services.hpp"
#include "shell/undo_key.hpp"

namespace pemo::shell {

namespace {

audio::CueId cue_id(magic::MagicCue cue) {
  switch (cue) {
    case magic::MagicCue::magic_suggest:
      return audio::CueId::magic_suggest;
    case magic::MagicCue::optimize_done:
      return audio::CueId::optimize_done;
    case magic::MagicCue::prompt_copied:
      return audio::CueId::prompt_copied;
  }
  return audio::CueId::prompt_copied;
}

// The sensor and whether it runs, read under the controller's lock; none when that lock is unusable.
std::optional<std::pair<bool, std::shared_ptr<sensing::SensorCell>>> sensor_of(state::App& app) {
  using Sensor = std::optional<std::pair<bool, std::shared_ptr<sensing::SensorCell>>>;
  return app.state.companion_controller.read_or(Sensor{}, [](const companion::CompanionController& c) {
    return Sensor{std::pair{c.sensing, c.sensor}};
  });
}

}  // namespace

AppMagicServices::AppMagicServices(state::App& app)
    : MagicServices(app.state.magic_runtime, app.state.user_preferences), app_(app) {}

bool AppMagicServices::english() const { return app_.state.english_ui.load(std::memory_order_relaxed); }

magic::Instant AppMagicServices::now() const { return app_.clock.monotonic_ns(); }

void AppMagicServices::sleep_ms(std::uint64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void AppMagicServices::hold_perch(bool active, magic::Instant at) {
  app_.state.companion_controller.write_or_skip(
      [&](companion::CompanionController& c) { perch::hold_perch_for_magic(c.perch, active, at); });
}

void AppMagicServices::emit_state(const magic::MagicStateView& view) {
  ipc::event::emit(app_.host, ipc::event::kMagicState, core::json::to_json(view));
  sync_undo_key(app_);
}

bool AppMagicServices::own_window_in_front() {
  return sensing::capture_foreground_app(app_.desktop, app_.state.last_external_foreground, app_.desktop.own_pid())
      .own_in_front;
}

std::optional<std::uint32_t> AppMagicServices::focus_return_pid() {
  return app_.state.focus_return_pid.read_or(std::optional<std::uint32_t>{},
                                             [](const std::optional<std::uint32_t>& pid) { return pid; });
}

std::optional<std::uint32_t> AppMagicServices::last_external_pid() {
  return app_.state.companion_controller.read_or(
      std::optional<std::uint32_t>{}, [](const companion::CompanionController& c) { return c.last_external_pid; });
}

void AppMagicServices::refocus(std::uint32_t pid) {
  sensing::refocus_remembered_window(app_.desktop, app_.state.last_external_foreground, pid);
}

std::optional<sensing::ForegroundAppSnapshot> AppMagicServices::foreground_snapshot() {
  return sensing::capture_foreground_app(app_.desktop, app_.state.last_external_foreground, app_.desktop.own_pid())
      .snapshot;
}

sensing::ForegroundTarget AppMagicServices::probe_foreground() {
  return sensing::probe_foreground_target(app_.focus_probe, foreground_snapshot());
}

void AppMagicServices::wait_for_shortcut_release() {
  if (app_.selection != nullptr) (void)sensing::wait_for_modifiers_released(*app_.selection);
}

void AppMagicServices::mark_self_clipboard_write() {
  const auto sensor = sensor_of(app_);
  if (sensor) sensing::mark_self_clipboard_copy(sensor->first, *sensor->second, app_.clock);
}

void AppMagicServices::suppress_keystroke_counting(std::uint64_t ms) {
  const auto sensor = sensor_of(app_);
  if (sensor) sensing::suppress_keystroke_counting(*sensor->second, app_.clock.monotonic_ns(), ms * 1'000'000ULL);
}

sensing::CaptureResult AppMagicServices::capture_selection(sensing::CaptureTarget target) {
  if (app_.selection == nullptr) return std::optional<std::string>{};
  return sensing::capture_selected_text(*app_.selection, app_.desktop, target);
}

bool AppMagicServices::set_focused_value(std::uint32_t pid, std::string_view text, std::uint64_t wait_ms) {
  return app_.focus_probe.set_focused_value(pid, text, wait_ms);
}

std::expected<void, std::string> AppMagicServices::write_clipboard(std::string_view text) {
  return app_.host.write_clipboard(text);
}

bool AppMagicServices::run_blocking(const std::function<void()>& work) {
  auto handover = std::make_shared<core::OneShot<bool>>();
  app_.runtime.spawn_blocking([handover, &work] {
    try {
      work();
      handover->sender.set_value(true);
    } catch (...) {
      handover->sender.set_value(false);
      throw;
    }
  });
  try {
    return handover->receiver.get();
  } catch (const std::future_error&) {  // the pool dropped the work unrun
    return false;
  }
}

void AppMagicServices::start_cast() {
  app_.runtime.spawn([&app = app_] {
    AppMagicServices services(app);
    magic::run_magic_cast(services);
  });
}

std::expected<void, std::string> AppMagicServices::optimize(prompt::OptimizeRequest request,
                                                            const prompt::OptimizeStreamSink& sink) {
  return prompt::optimize_prompt_stream(std::move(request), client_options(app_), sink);
}

void AppMagicServices::play_cue(magic::MagicCue cue) { app_.state.audio_sender.send(audio::PlayCue{{cue_id(cue)}}); }

void AppMagicServices::spawn_chime() { audio::send_magic_chime(app_.state.audio_sender); }

void AppMagicServices::bump_stat(prefs::MagicStat stat) {
  auto ctx = preferences_context(app_);
  prefs::bump_magic_stat(ctx, app_.host.app_data_dir(), stat);
}

std::expected<prefs::StoredUserPreferences, std::string> AppMagicServices::save_consent(bool granted) {
  auto copy = preferences.with_or_reject([&](prefs::StoredUserPreferences& p) {
    p.magic_optimize.consent_granted = granted;
    return p;
  });
  if (!copy) return copy;
  const auto folder = app_.host.app_data_dir();
  if (!folder) return std::unexpected(folder.error());
  auto written = prefs::write_user_preferences(*folder, std::move(*copy), app_.vault, app_.clock);
  if (!written) return written;
  app_.state.prefs_on_disk.store(true);
  auto ctx = preferences_context(app_);
  prefs::store_preferences(ctx, *written);
  return written;
}

void AppMagicServices::broadcast_preferences(const prefs::StoredUserPreferences& written) {
  auto ctx = preferences_context(app_);
  prefs::broadcast_preferences(ctx, written);
}

void publish_magic_state(state::App& app) {
  AppMagicServices services(app);
  magic::publish_magic_state(services);
}

}  // namespace pemo::shell
