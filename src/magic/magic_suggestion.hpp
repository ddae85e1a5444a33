// The idle suggestion: when the user pauses after typing a longer text into another application's
// input box, the character offers to optimize it; ignored or overridden offers mute the application
// for a while. The same evaluation lets the timed phases expire.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "magic/magic_runtime.hpp"
#include "magic/magic_state_view.hpp"
#include "prefs/user_preferences.hpp"
#include "sensing/foreground_target.hpp"

namespace pemo::magic {

// The focused input in front; the empty target when none was probed in this step.
using sensing::ForegroundTarget;

inline constexpr std::uint64_t kMagicMuteSecs = 1800;

enum class SuggestionChange : std::uint8_t { unchanged, changed, suggested, auto_muted };

struct SuggestionOutcome {
  SuggestionChange change = SuggestionChange::unchanged;
  std::optional<MagicStateView> view;  // with every change but `unchanged`
  std::string muted_app;               // with `auto_muted`
};

struct SuggestionInputs {
  const ForegroundTarget& target;
  std::uint64_t idle_ms = 0;
  bool sensing = false;
  bool panel_open = false;
  const prefs::MagicOptimizeSettings& settings;
  bool english = false;
  Instant now = 0;
};

// Both run under the runtime lock held by the caller.
[[nodiscard]] SuggestionOutcome evaluate_magic_suggestion(MagicRuntime& runtime, const SuggestionInputs& in);
// The user typed.
[[nodiscard]] SuggestionOutcome dismiss_magic_suggestion(MagicRuntime& runtime, Instant now, std::string_view shortcut,
                                                         bool english);

// True when this dismissal muted the application.
bool count_magic_dismissal(MagicRuntime& runtime, const std::string& app_name, Instant now);
void mute_magic_for_app(MagicRuntime& runtime, const std::string& app_name, Instant now);

}  // namespace pemo::magic
