// The companion loop's seam to the in-place optimizer: its phase (whether the pet shows the speech
// bubble, whether the optimizer is at work), withdrawing its hint when the user types, and offering
// it in a slow pass. Until the optimizer is built, IdleMagicHint answers "nothing, phase idle".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "companion/loop_time.hpp"
#include "magic/magic_state_view.hpp"
#include "sensing/focus_probe.hpp"

namespace pemo::companion {

// The focused control of the foreground application, as the hint needs it.
struct FocusTarget {
  std::uint32_t pid = 0;
  std::uint64_t window = 0;
  sensing::FocusProbeResult input;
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

class IdleMagicHint final : public MagicHint {
 public:
  [[nodiscard]] std::optional<magic::MagicPhase> phase() override { return magic::MagicPhase::idle; }
  [[nodiscard]] std::optional<MagicOutcome> dismiss_magic_suggestion(Instant, std::string_view, bool) override {
    return MagicOutcome{};
  }
  [[nodiscard]] std::optional<MagicOutcome> evaluate_magic_suggestion(const MagicHintInputs&) override {
    return MagicOutcome{};
  }
  void count_exposure() override {}
  void count_auto_mute() override {}
};

// The three phases in which the pet shows its speech bubble.
[[nodiscard]] constexpr bool shows_magic_bubble(magic::MagicPhase phase) {
  return phase == magic::MagicPhase::suggest_ready || phase == magic::MagicPhase::awaiting_consent ||
         phase == magic::MagicPhase::success_undoable;
}

}  // namespace pemo::companion
