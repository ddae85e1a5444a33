#include "magic/magic_publish.hpp"

#include "magic/magic_view_builder.hpp"

namespace pemo::magic {

namespace {

inline constexpr std::string_view kDefaultShortcut = "Alt+E";

std::string stored_shortcut(MagicServices& services) {
  return services.preferences.read_or(std::string(kDefaultShortcut),
                                      [](const prefs::StoredUserPreferences& p) { return p.magic_optimize.shortcut; });
}

}  // namespace

std::expected<MagicStateView, std::string> current_magic_state(MagicServices& services) {
  const bool english = services.english();
  const std::string shortcut = stored_shortcut(services);
  return services.runtime.with_or_reject([&](MagicRuntime& r) { return build_magic_state_view(r, shortcut, english); });
}

void publish_magic_state(MagicServices& services) {
  auto view = current_magic_state(services);
  if (!view) return;
  services.hold_perch(view->phase != MagicPhase::idle, services.now());
  services.emit_state(*view);
}

void fail_magic_cast(MagicServices& services, std::string message) {
  const Instant deadline = seconds_after(services.now(), kFailedRecoverSecs);
  services.runtime.write_or_skip([&](MagicRuntime& r) { r.phase = FailedRecoverPhase{std::move(message), deadline}; });
  publish_magic_state(services);
}

}  // namespace pemo::magic
