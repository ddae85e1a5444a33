// The shell's helpers for the pet window: the 260 ms gates against double clicks, clicks that are
// really the end of a drag, pats and their three-pat combo, the velocity of a drag, click-through
// and the pet's logical position.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "companion/pet_drag_motion.hpp"
#include "companion/pet_payloads.hpp"
#include "core/guarded.hpp"
#include "platform/host.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell::windows {

inline constexpr std::uint64_t kCooldownNs = 260'000'000;
inline constexpr std::uint64_t kDragClickSuppressNs = 550'000'000;
inline constexpr std::uint64_t kPatWindowNs = 4'500'000'000;
inline constexpr std::uint64_t kComboLockNs = 8'000'000'000;

using Cooldown = core::Guarded<std::optional<std::uint64_t>>;

// Passes (and restarts) when nothing passed in the last 260 ms; a poisoned gate never passes.
[[nodiscard]] bool try_pass_cooldown(Cooldown& gate, std::uint64_t now_ns);
// The pet is being dragged, or a drag ended less than 550 ms ago.
[[nodiscard]] bool is_pet_click_suppressed(state::SharedAppState& state, std::uint64_t now_ns);
void mark_pet_drag_ended(state::SharedAppState& state, std::uint64_t at_ns);

struct PatCount {
  std::uint32_t count = 1;
  bool combo = false;
  bool operator==(const PatCount&) const = default;
};
// Keeps the pats of the last 4.5 s (at most two before this one); a third fires a combo unless the
// last combo was less than 8 s ago.
[[nodiscard]] PatCount record_pet_pat_time(state::PatHistory& history, std::uint64_t now_ns);
// A pat on `zone`: a cue, the touch feedback, and the focus handed back while the panel is closed.
bool handle_pet_pat(state::App& app, companion::PatZone zone);
// " tail " is the tail and "cheek" the cheek; anything else (any other case) is the head.
[[nodiscard]] companion::PatZone pat_zone_from_text(const std::optional<std::string>& text);

using companion::PetDragTracker;
using companion::track_pet_drag_motion;

// The pet's extended style with click-through `on` or off: never layered while off.
[[nodiscard]] std::uint32_t click_through_style(std::uint32_t style, bool on);
platform::Status apply_pet_click_through(state::App& app, bool on);

[[nodiscard]] std::optional<state::LogicalPoint> pet_window_logical_position(state::App& app);
// The remembered process gets the focus back (the companion's last external one when none).
void hand_focus_back(state::App& app);

}  // namespace pemo::shell::windows
