// The in-place optimizer's state as the pet page shows it: payload of `pemo://magic-state` and
// result of `get_magic_state`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "magic/magic_runtime.hpp"

namespace pemo::magic {

[[nodiscard]] std::string_view magic_phase_name(MagicPhase phase);

struct MagicStateView {
  MagicPhase phase = MagicPhase::idle;
  std::string shortcut_label;
  std::optional<std::string> target_app;
  std::optional<std::string> matched_role_title;
  std::optional<std::string> bubble_text;
  bool can_confirm_consent = false;
  bool can_trigger_cast = false;
  bool can_cancel = false;
  bool can_undo = false;
  bool can_mute_app = false;
};

// Compact, every key present, absent texts as null.
[[nodiscard]] std::string serialize_magic_state_view(const MagicStateView& v);

}  // namespace pemo::magic
