// The one place that shows, hides or toggles the optimizer panel: a show remembers where the
// focus came from, wakes the companion, places the panel and gives it the focus; a hide hands the
// focus back. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "shell/app.hpp"
#include "shell/panel_placement.hpp"

namespace pemo::shell {

enum class PanelVisibility : std::uint8_t { hide = 0, show = 1, toggle = 2 };

Placed<PopupPlacement> set_optimizer_window_visibility(App& app, PanelVisibility mode);
Placed<void> dismiss_optimizer_and_restore_focus(App& app);
// A click on the pet: shows (never hides) unless it ends a drag or repeats within 260 ms.
std::optional<PopupPlacement> toggle_optimizer_window_from_pet(App& app);
void remember_focus_return_target(App& app);

[[nodiscard]] bool is_optimizer_window_visible(App& app);
[[nodiscard]] bool is_optimizer_window_focused(App& app);
[[nodiscard]] bool is_pet_window_shown(App& app);

}  // namespace pemo::shell
