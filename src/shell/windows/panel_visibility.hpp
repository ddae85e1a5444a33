// The one place that shows, hides or toggles the optimizer panel: a show remembers where the
// focus came from, wakes the companion, places the panel and gives it the focus; a hide hands the
// focus back. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "shell/state/app.hpp"
#include "shell/windows/panel_placement.hpp"

namespace pemo::shell::windows {

enum class PanelVisibility : std::uint8_t { hide = 0, show = 1, toggle = 2 };

Placed<PopupPlacement> set_optimizer_window_visibility(state::App& app, PanelVisibility mode);
Placed<void> dismiss_optimizer_and_restore_focus(state::App& app);
// A click on the pet: shows (never hides) unless it ends a drag or repeats within 260 ms.
std::optional<PopupPlacement> toggle_optimizer_window_from_pet(state::App& app);
void remember_focus_return_target(state::App& app);

[[nodiscard]] bool is_optimizer_window_visible(state::App& app);
[[nodiscard]] bool is_optimizer_window_focused(state::App& app);
[[nodiscard]] bool is_pet_window_shown(state::App& app);

}  // namespace pemo::shell::windows
