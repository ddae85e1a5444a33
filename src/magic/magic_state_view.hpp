// The in-place optimizer's state as the pet page shows it: payload of `pemo://magic-state` and
// result of `get_magic_state`.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/json_record.hpp"
#include "magic/magic_runtime.hpp"

namespace pemo::magic {

inline constexpr std::array<std::string_view, 8> kMagicPhaseNames = {
    "idle",         "suggest_ready",    "awaiting_consent",   "casting",
    "pasting_back", "success_undoable", "clipboard_fallback", "failed_recover"};

inline std::span<const std::string_view> enum_names(std::type_identity<MagicPhase>) { return kMagicPhaseNames; }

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

// Every key present, absent texts as null.
const core::json::RecordFields<MagicStateView>& describe(std::type_identity<MagicStateView>);

}  // namespace pemo::magic
