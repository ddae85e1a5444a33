// The in-place optimizer as the running application answers it: its flows' services on the
// shared state, the desktop, the clipboard, the audio channel, the preferences file and the model
// client. Every entry point takes the application handle.
#pragma once

#include "magic/magic_services.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell {

class AppMagicServices final : public magic::MagicServices {
 public:
  explicit AppMagicServices(state::App& app);

  [[nodiscard]] bool english() const override;
  [[nodiscard]] magic::Instant now() const override;
  void sleep_ms(std::uint64_t ms) override;
  void hold_perch(bool active, magic::Instant now) override;
  void emit_state(const magic::MagicStateView& view) override;
  [[nodiscard]] bool own_window_in_front() override;
  [[nodiscard]] std::optional<std::uint32_t> focus_return_pid() override;
  [[nodiscard]] std::optional<std::uint32_t> last_external_pid() override;
  void refocus(std::uint32_t pid) override;
  [[nodiscard]] std::optional<sensing::ForegroundAppSnapshot> foreground_snapshot() override;
  [[nodiscard]] sensing::ForegroundTarget probe_foreground() override;
  void wait_for_shortcut_release() override;
  void mark_self_clipboard_write() override;
  void suppress_keystroke_counting(std::uint64_t ms) override;
  [[nodiscard]] sensing::CaptureResult capture_selection(sensing::CaptureTarget target) override;
  [[nodiscard]] bool set_focused_value(std::uint32_t pid, std::string_view text, std::uint64_t wait_ms) override;
  [[nodiscard]] std::expected<void, std::string> write_clipboard(std::string_view text) override;
  [[nodiscard]] bool run_blocking(const std::function<void()>& work) override;
  void start_cast() override;
  [[nodiscard]] std::expected<void, std::string> optimize(prompt::OptimizeRequest request,
                                                          const prompt::OptimizeStreamSink& sink) override;
  void play_cue(magic::MagicCue cue) override;
  void spawn_chime() override;
  void bump_stat(prefs::MagicStat stat) override;
  [[nodiscard]] std::expected<prefs::StoredUserPreferences, std::string> save_consent(bool granted) override;
  void broadcast_preferences(const prefs::StoredUserPreferences& written) override;

 private:
  state::App& app_;
};

void publish_magic_state(state::App& app);

}  // namespace pemo::shell
