// The companion loop's seam to the in-place optimizer: its phase (whether the pet shows the speech
// bubble, whether the optimizer is at work), withdrawing its hint when the user types, and offering
// it in a slow pass. RuntimeMagicHint answers from the optimizer's record.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "companion/loop_time.hpp"
#include "core/guarded.hpp"
#include "magic/magic_runtime.hpp"
#include "magic/magic_state_view.hpp"
#include "magic/magic_suggestion.hpp"
#include "prefs/magic_stats.hpp"
#include "sensing/focus_probe.hpp"

namespace pemo::companion {

// The focused control of the foreground application, as the hint needs it.
struct FocusTarget {
  std::uint32_t pid = 0;
  std::uint64_t window = 0;
  sensing::FocusProbeResult input;
  std::string app_name;  // the process name; empty when it cannot be read
  bool terminal = false;
};

enum class MagicAnswer : std::uint8_t {
  nothing,       // nothing changed, or nothing to send
  view,          // a new view for the pet page
  hint_offered,  // a new view because the hint was offered (evaluation only)
  auto_muted,    // a new view, and the application was muted for the hint
};

struct MagicOutcome {
  MagicAnswer answer = MagicAnswer::nothing;
  std::optional<magic::MagicStateView> view;
  bool new_exposure = false;  // a hint offered counts as a new exposure
  bool phase_active = false;  // the phase is not idle after the call
};

struct MagicHintInputs {
  const FocusTarget* target = nullptr;  // none: the empty target
  std::uint64_t idle_ms = 0;
  bool active = false;  // the companion senses
  bool optimizer_visible = false;
  bool english = false;
  Instant now = 0;
};

class MagicHint {
 public:
  virtual ~MagicHint() = default;
  // Each answers none when the optimizer's state cannot be read (its lock was poisoned).
  [[nodiscard]] virtual std::optional<magic::MagicPhase> phase() = 0;
  [[nodiscard]] virtual std::optional<MagicOutcome> dismiss_magic_suggestion(Instant now, std::string_view shortcut,
                                                                             bool english) = 0;
  [[nodiscard]] virtual std::optional<MagicOutcome> evaluate_magic_suggestion(const MagicHintInputs& in) = 0;
  // The statistics of the hint, counted in the background.
  virtual void count_exposure() = 0;
  virtual void count_auto_mute() = 0;
};

// The optimizer's record under its lock; the settings are read and the statistics counted through
// the application.
class RuntimeMagicHint final : public MagicHint {
 public:
  using ReadSettings = std::function<prefs::MagicOptimizeSettings()>;
  using CountStat = std::function<void(prefs::MagicStat)>;
  RuntimeMagicHint(core::Guarded<magic::MagicRuntime>& runtime, ReadSettings settings, CountStat count)
      : runtime_(runtime), settings_(std::move(settings)), count_(std::move(count)) {}

  [[nodiscard]] std::optional<magic::MagicPhase> phase() override;
  [[nodiscard]] std::optional<MagicOutcome> dismiss_magic_suggestion(Instant now, std::string_view shortcut,
                                                                     bool english) override;
  [[nodiscard]] std::optional<MagicOutcome> evaluate_magic_suggestion(const MagicHintInputs& in) override;
  void count_exposure() override { count_(prefs::MagicStat::exposures); }
  void count_auto_mute() override { count_(prefs::MagicStat::auto_muted); }

 private:
  core::Guarded<magic::MagicRuntime>& runtime_;
  ReadSettings settings_;
  CountStat count_;
};

// The optimizer's view of the probed input box; none gives the empty target.
[[nodiscard]] magic::ForegroundTarget foreground_target_of(const FocusTarget* target);

// The three phases in which the pet shows its speech bubble.
[[nodiscard]] constexpr bool shows_magic_bubble(magic::MagicPhase phase) {
  return phase == magic::MagicPhase::suggest_ready || phase == magic::MagicPhase::awaiting_consent ||
         phase == magic::MagicPhase::success_undoable;
}

}  // namespace pemo::companion
