// The optimizer's services as a scripted desktop on a manual clock: what is in front, what the
// probe reads, what the clipboard and the model answer, and a log of what the flows did.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "magic/magic_services.hpp"

namespace pemo::magic::test {

inline constexpr Instant kFakeSecond = 1'000'000'000ULL;
inline constexpr Instant kFakeMs = 1'000'000ULL;

struct FakeMagicServices final : MagicServices {
  core::Guarded<MagicRuntime> runtime_cell{new_magic_runtime()};
  core::Guarded<prefs::StoredUserPreferences> preferences_cell;

  FakeMagicServices() : MagicServices(runtime_cell, preferences_cell) {}

  bool english_ui = true;
  Instant clock = 1000 * kFakeSecond;

  // The desktop: the window in front and its focused input, as each probe finds it in turn (the
  // last one stays).
  bool own_in_front = false;
  std::optional<std::uint32_t> panel_return_pid;
  std::optional<std::uint32_t> companion_pid;
  std::deque<sensing::ForegroundTarget> probes;
  sensing::CaptureResult selection = std::optional<std::string>{};
  bool accepts_value = true;
  std::optional<std::string> clipboard_error;
  bool blocking_completes = true;

  // The model: the events it streams and its outcome; `during_stream` runs after the first event.
  std::vector<prompt::OptimizeStreamEvent> events;
  std::expected<void, std::string> engine_outcome;
  std::function<void()> during_stream;
  std::optional<prompt::OptimizeRequest> sent_request;

  // What the flows did.
  std::vector<MagicStateView> emitted;
  std::vector<std::pair<bool, Instant>> perch_holds;
  std::vector<std::string> steps;  // refocus, sleep, mark, suppress, capture, set_value, clipboard, chime, start_cast
  std::vector<MagicCue> cues;
  std::vector<prefs::MagicStat> stats;
  std::optional<std::string> focused_value;
  std::optional<std::string> clipboard;
  int casts_started = 0;
  int shortcut_release_waits = 0;
  std::optional<std::string> consent_error;
  std::vector<bool> consents_saved;
  std::vector<prefs::StoredUserPreferences> broadcasts;

  bool english() const override { return english_ui; }
  Instant now() const override { return clock; }
  void sleep_ms(std::uint64_t ms) override {
    steps.push_back("sleep " + std::to_string(ms));
    clock += ms * kFakeMs;
  }
  void hold_perch(bool active, Instant at) override { perch_holds.emplace_back(active, at); }
  void emit_state(const MagicStateView& view) override { emitted.push_back(view); }

  bool own_window_in_front() override { return own_in_front; }
  std::optional<std::uint32_t> focus_return_pid() override { return panel_return_pid; }
  std::optional<std::uint32_t> last_external_pid() override { return companion_pid; }
  void refocus(std::uint32_t pid) override {
    steps.push_back("refocus " + std::to_string(pid));
    own_in_front = false;
  }
  std::optional<sensing::ForegroundAppSnapshot> foreground_snapshot() override {
    const auto t = front();
    if (!t.pid) return std::nullopt;
    sensing::ForegroundAppSnapshot s;
    s.process_name = t.app;
    s.pid = *t.pid;
    s.window = t.window_id.value_or(1);
    s.window_id = t.window_id.value_or(1);
    return s;
  }
  sensing::ForegroundTarget probe_foreground() override {
    steps.push_back("probe");
    sensing::ForegroundTarget t = front();
    if (probes.size() > 1) probes.pop_front();
    return t;
  }
  void wait_for_shortcut_release() override { ++shortcut_release_waits; }
  sensing::ForegroundTarget front() const { return probes.empty() ? sensing::ForegroundTarget{} : probes.front(); }

  void mark_self_clipboard_write() override { steps.emplace_back("mark"); }
  void suppress_keystroke_counting(std::uint64_t ms) override { steps.push_back("suppress " + std::to_string(ms)); }
  sensing::CaptureResult capture_selection(sensing::CaptureTarget target) override {
    steps.push_back("capture " + std::to_string(target.pid) + "/" + std::to_string(target.window));
    return selection;
  }
  bool set_focused_value(std::uint32_t pid, std::string_view text, std::uint64_t wait_ms) override {
    steps.push_back("set_value " + std::to_string(pid) + " " + std::to_string(wait_ms));
    if (!accepts_value) return false;
    focused_value = std::string(text);
    return true;
  }
  std::expected<void, std::string> write_clipboard(std::string_view text) override {
    steps.emplace_back("clipboard");
    if (clipboard_error) return std::unexpected(*clipboard_error);
    clipboard = std::string(text);
    return {};
  }
  bool run_blocking(const std::function<void()>& work) override {
    if (!blocking_completes) return false;
    work();
    return true;
  }
  void start_cast() override {
    steps.emplace_back("start_cast");
    ++casts_started;
  }
  std::expected<void, std::string> optimize(prompt::OptimizeRequest request,
                                            const prompt::OptimizeStreamSink& sink) override {
    sent_request = std::move(request);
    for (std::size_t i = 0; i < events.size(); ++i) {
      sink(events[i]);
      if (i == 0 && during_stream) during_stream();
    }
    if (events.empty() && during_stream) during_stream();
    return engine_outcome;
  }
  void play_cue(MagicCue cue) override { cues.push_back(cue); }
  void spawn_chime() override { steps.emplace_back("chime"); }
  void bump_stat(prefs::MagicStat stat) override { stats.push_back(stat); }
  std::expected<prefs::StoredUserPreferences, std::string> save_consent(bool granted) override {
    auto copy = preferences.with_or_reject([&](prefs::StoredUserPreferences& p) {
      p.magic_optimize.consent_granted = granted;
      return p;
    });
    if (!copy) return copy;
    if (consent_error) return std::unexpected(*consent_error);
    consents_saved.push_back(granted);
    return copy;
  }
  void broadcast_preferences(const prefs::StoredUserPreferences& written) override { broadcasts.push_back(written); }

  MagicPhase phase() {
    return runtime.read_or(MagicPhase::idle, [](const MagicRuntime& r) { return r.phase_name(); });
  }
  MagicRuntime snapshot() {
    return runtime.read_or(new_magic_runtime(), [](const MagicRuntime& r) { return r; });
  }
  void set_phase(MagicPhaseState phase) {
    runtime.write_or_skip([&](MagicRuntime& r) { r.phase = std::move(phase); });
  }
};

}  // namespace pemo::magic::test
