// What the optimizer's flows (publish, cast, trigger, consent, undo, mute) need of the running
// application, as one port: the two locked records they share with the rest of the program, and
// the desktop, clipboard, sound, counter and model services behind virtual calls. The shell
// answers them for the real program; tests answer them with fakes on a manual clock.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/guarded.hpp"
#include "magic/magic_runtime.hpp"
#include "magic/magic_state_view.hpp"
#include "prefs/magic_stats.hpp"
#include "prefs/user_preferences.hpp"
#include "prompt/optimize_request.hpp"
#include "prompt/optimize_stream.hpp"
#include "sensing/foreground_app.hpp"
#include "sensing/foreground_target.hpp"
#include "sensing/selection_capture.hpp"

namespace pemo::magic {

enum class MagicCue : std::uint8_t { magic_suggest, optimize_done, prompt_copied };

class MagicServices {
 public:
  MagicServices(core::Guarded<MagicRuntime>& runtime_cell, core::Guarded<prefs::StoredUserPreferences>& prefs_cell)
      : runtime(runtime_cell), preferences(prefs_cell) {}
  virtual ~MagicServices() = default;
  MagicServices(const MagicServices&) = delete;
  MagicServices& operator=(const MagicServices&) = delete;

  core::Guarded<MagicRuntime>& runtime;
  core::Guarded<prefs::StoredUserPreferences>& preferences;

  [[nodiscard]] virtual bool english() const = 0;
  [[nodiscard]] virtual Instant now() const = 0;
  // Blocks the calling thread (a test's clock moves instead).
  virtual void sleep_ms(std::uint64_t ms) = 0;

  // The view to the pages and the perch's hold, in that order of calls by publish_magic_state.
  virtual void hold_perch(bool active, Instant now) = 0;
  virtual void emit_state(const MagicStateView& view) = 0;

  // The window in front belongs to this program.
  [[nodiscard]] virtual bool own_window_in_front() = 0;
  // Where a cast started from the program's own window sends the focus back: the pid the panel
  // remembered, else the companion's last external pid.
  [[nodiscard]] virtual std::optional<std::uint32_t> focus_return_pid() = 0;
  [[nodiscard]] virtual std::optional<std::uint32_t> last_external_pid() = 0;
  virtual void refocus(std::uint32_t pid) = 0;
  // Another application's window in front, none when it is the program's own or unusable.
  [[nodiscard]] virtual std::optional<sensing::ForegroundAppSnapshot> foreground_snapshot() = 0;
  // The focused input of that window (up to 120 ms of waiting for the probe).
  [[nodiscard]] virtual sensing::ForegroundTarget probe_foreground() = 0;
  // Waits (up to 600 ms) until the shortcut's modifier keys are let go: while they are held the
  // shortcut's key grab keeps the focus from the application, so it shows no focused input box.
  virtual void wait_for_shortcut_release() = 0;

  // Marks the next clipboard change as the program's own, while the input sensor runs.
  virtual void mark_self_clipboard_write() = 0;
  virtual void suppress_keystroke_counting(std::uint64_t ms) = 0;
  [[nodiscard]] virtual sensing::CaptureResult capture_selection(sensing::CaptureTarget target) = 0;
  [[nodiscard]] virtual bool set_focused_value(std::uint32_t pid, std::string_view text, std::uint64_t wait_ms) = 0;
  [[nodiscard]] virtual std::expected<void, std::string> write_clipboard(std::string_view text) = 0;

  // Runs `work` on the blocking pool and waits for it; false when it did not complete.
  [[nodiscard]] virtual bool run_blocking(const std::function<void()>& work) = 0;
  // Spawns run_magic_cast on the runtime; nothing waits for it.
  virtual void start_cast() = 0;
  [[nodiscard]] virtual std::expected<void, std::string> optimize(prompt::OptimizeRequest request,
                                                                  const prompt::OptimizeStreamSink& sink) = 0;

  virtual void play_cue(MagicCue cue) = 0;
  virtual void spawn_chime() = 0;
  // Raises a counter in the preferences, saves and broadcasts them; a poisoned lock counts nothing.
  virtual void bump_stat(prefs::MagicStat stat) = 0;
  // Writes a copy of the record in force with `granted` consent; the written record is stored and
  // the on-disk flag set; the in-memory consent stays changed when the write fails.
  [[nodiscard]] virtual std::expected<prefs::StoredUserPreferences, std::string> save_consent(bool granted) = 0;
  virtual void broadcast_preferences(const prefs::StoredUserPreferences& written) = 0;
};

}  // namespace pemo::magic
