// SharedAppState: the one record of the running application, reachable from every command,
// handler, task and thread. A set of independently locked parts; code takes one part's lock,
// copies what it needs and releases it before any window call, file access, event or message.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_channel.hpp"
#include "companion/companion_controller.hpp"
#include "core/clock.hpp"
#include "core/guarded.hpp"
#include "magic/magic_runtime.hpp"
#include "prefs/user_preferences.hpp"
#include "sensing/foreground_memory.hpp"
#include "shell/state/optimizer_bounds.hpp"
#include "updater/offer_ledger.hpp"

namespace pemo::shell::state {

struct LogicalPoint {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const LogicalPoint&) const = default;
};

struct StrollRange {
  double min_x = 16.0;
  double max_x = 1244.0;
  bool operator==(const StrollRange&) const = default;
};

struct LogicalRect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
  bool operator==(const LogicalRect&) const = default;
};

// The last pats, oldest first (monotonic nanoseconds); only the first `count` times count.
struct PatHistory {
  std::uint32_t count = 0;
  std::array<std::uint64_t, 3> times_ns{};
  std::optional<std::uint64_t> combo_lock_until_ns;
  bool operator==(const PatHistory&) const = default;
};

// Work area and scale of the monitor that holds the pet, in physical pixels.
struct MonitorCache {
  std::int32_t x = 0;
  std::int32_t y = 25;
  std::uint32_t width = 1920;
  std::uint32_t height = 1055;
  double scale = 2.0;
  bool operator==(const MonitorCache&) const = default;
};

using AlphaMask = std::array<std::uint32_t, 32>;
[[nodiscard]] AlphaMask default_alpha_mask();

inline constexpr std::string_view kDefaultPanelShortcut = "Alt+S";
inline constexpr std::string_view kDefaultMagicShortcut = "Alt+E";

// Handles of the tray entries whose text or check mark changes after the build.
struct TrayMenuHandles {
  std::vector<std::string> persona_ids;
  std::vector<std::string> tempo_ids;
};

struct SharedAppState {
  explicit SharedAppState(audio::AudioSender sender) : audio_sender(std::move(sender)) {}

  // Parts without a lock.
  audio::AudioSender audio_sender;
  std::shared_ptr<std::atomic<std::uint64_t>> bounds_generation = std::make_shared<std::atomic<std::uint64_t>>(0);

  // Parts under their own lock.
  core::Guarded<companion::CompanionController> companion_controller;
  core::Guarded<magic::MagicRuntime> magic_runtime;
  core::Guarded<prefs::StoredUserPreferences> user_preferences;
  core::Guarded<std::optional<LogicalPoint>> pet_position;
  core::Guarded<StrollRange> pet_stroll_range;
  core::Guarded<LogicalRect> optimizer_rect;
  core::Guarded<std::optional<std::uint64_t>> panel_toggle_cooldown;  // monotonic ns
  core::Guarded<std::optional<std::uint64_t>> pat_cooldown;           // monotonic ns
  core::Guarded<std::optional<std::uint64_t>> last_drag_end;          // monotonic ns
  core::Guarded<PatHistory> pat_history;
  core::Guarded<std::string> panel_shortcut{std::string(kDefaultPanelShortcut)};
  core::Guarded<std::optional<std::string>> panel_shortcut_error;
  core::Guarded<std::string> magic_shortcut{std::string(kDefaultMagicShortcut)};
  core::Guarded<std::optional<std::string>> magic_shortcut_error;
  core::Guarded<std::optional<TrayMenuHandles>> tray_menu;
  core::Guarded<OptimizerWindowBounds> optimizer_bounds;
  core::Guarded<std::optional<std::filesystem::path>> optimizer_bounds_path;
  core::Guarded<MonitorCache> pet_monitor_cache;
  core::Guarded<AlphaMask> pet_alpha_mask{default_alpha_mask()};
  core::Guarded<std::optional<std::uint32_t>> focus_return_pid;
  // The window the undo key is grabbed in (main thread only, see undo_key.hpp).
  core::Guarded<std::optional<std::uint32_t>> undo_key_window;
  core::Guarded<bool> companion_switch_lock;  // guards no data: serialises companion switches
  core::Guarded<bool> companion_config_lock;  // the reader found or wrote companion.json
  core::Guarded<bool> optimizer_pinned;
  updater::OfferLedger update_offers;  // the offers of this run's update checks
  sensing::LastExternalForeground last_external_foreground;

  // Flags: single atomic bytes, relaxed, no lock.
  std::atomic<bool> prefs_on_disk{false};
  std::atomic<bool> english_ui{false};
  std::atomic<bool> optimizer_open{false};
  std::atomic<bool> optimizer_visible{false};  // as the last overlay guard saw it
  std::atomic<bool> optimizer_focused{false};
  std::atomic<bool> pet_focused{false};
  std::atomic<bool> pet_shown{true};
  std::atomic<bool> placing_optimizer{false};
  std::atomic<bool> moving_pet{false};
  std::atomic<bool> pet_hidden_for_fullscreen{false};
  std::atomic<bool> quit_requested{false};  // set once, by the first quit
};

// Builds the state with every start value: the default preferences with a fresh install client
// id, the controller awake for 26 s from the start instant and seeded from the clock.
[[nodiscard]] std::unique_ptr<SharedAppState> build_shared_app_state(
    const core::Clock& clock, audio::AudioSender audio_sender,
    std::shared_ptr<companion::CompanionActivityShared> activity_shared);

}  // namespace pemo::shell::state
