// The updater as the running application uses it: the check (settings copied from the
// preferences, the offer kept for a later install, the result announced when the rules say so),
// the silent check the setup step schedules 15 s after start-up, and the install (progress
// broadcast, the program ended 650 ms after its installer started).
#pragma once

#include <cstdint>
#include <optional>

#include "shell/state/app.hpp"
#include "updater/app_updater.hpp"
#include "updater/update_check.hpp"

namespace pemo::shell {

inline constexpr std::uint64_t kStartupUpdateCheckDelayMs = 15'000;

[[nodiscard]] updater::UpdateCheckResult check_for_update(state::App& app, std::optional<bool> silent);
// Runs one silent check on the runtime, kStartupUpdateCheckDelayMs from now; its result goes
// only to the pages (as the event, when an offer is found).
void spawn_delayed_startup_update_check(state::App& app);

[[nodiscard]] updater::UpdateInstallResult install_update(state::App& app, const updater::AppUpdateInfo& offer);

}  // namespace pemo::shell
