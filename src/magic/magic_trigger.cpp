#include "magic/magic_trigger.hpp"

#include "magic/magic_cast.hpp"
#include "magic/magic_publish.hpp"
#include "magic/magic_suggestion.hpp"
#include "magic/magic_undo.hpp"

namespace pemo::magic {

namespace {

struct TriggerReading {
  bool enabled = false;
  bool consent = false;
  MagicPhase phase = MagicPhase::idle;
};

bool cancelled_running_cast(MagicServices& services) {
  bool cancelled = false;
  services.runtime.write_or_skip([&](MagicRuntime& r) { cancelled = cancel_magic_cast(r); });
  if (cancelled) publish_magic_state(services);
  return cancelled;
}

// The preferences lock first, the runtime lock inside it; none when either is unusable.
std::optional<TriggerReading> read_trigger(MagicServices& services) {
  using Reading = std::optional<TriggerReading>;
  return services.preferences.read_or(Reading{}, [&](const prefs::StoredUserPreferences& p) {
    return services.runtime.read_or(Reading{}, [&](const MagicRuntime& r) {
      return Reading{TriggerReading{p.magic_optimize.enabled, p.magic_optimize.consent_granted, r.phase_name()}};
    });
  });
}

void ask_for_consent(MagicServices& services) {
  const sensing::ForegroundTarget probed = services.probe_foreground();
  std::optional<MagicTarget> target;
  if (probed.pid) target = MagicTarget{probed.app, probed.window_id, *probed.pid};
  const Instant now = services.now();
  services.runtime.write_or_skip([&](MagicRuntime& r) { r.phase = AwaitingConsentPhase{target, now}; });
  services.play_cue(MagicCue::magic_suggest);
  publish_magic_state(services);
}

}  // namespace

void trigger_magic_optimize(MagicServices& services) {
  if (cancelled_running_cast(services)) return;
  const auto reading = read_trigger(services);
  if (!reading || !reading->enabled) return;
  if (reading->consent) {
    services.start_cast();
  } else if (reading->phase != MagicPhase::awaiting_consent) {
    ask_for_consent(services);
  } else {
    (void)set_magic_privacy_consent(services, true);
    services.start_cast();
  }
}

std::expected<prefs::StoredUserPreferences, std::string> set_magic_privacy_consent(MagicServices& services,
                                                                                   bool granted) {
  auto written = services.save_consent(granted);
  if (!written) return written;
  if (!granted) {
    services.runtime.write_or_skip([](MagicRuntime& r) { r.phase = IdlePhase{}; });
    publish_magic_state(services);
  }
  services.broadcast_preferences(*written);
  return written;
}

void activate_magic_bubble(MagicServices& services) {
  const MagicPhase phase =
      services.runtime.read_or(MagicPhase::idle, [](const MagicRuntime& r) { return r.phase_name(); });
  switch (phase) {
    case MagicPhase::suggest_ready:
    case MagicPhase::awaiting_consent:
      trigger_magic_optimize(services);
      return;
    case MagicPhase::success_undoable:
      (void)undo_last_magic_optimization(services);
      return;
    default:
      return;
  }
}

std::expected<void, std::string> mute_magic_for_current_app(MagicServices& services,
                                                            const std::optional<std::string>& app_name) {
  const Instant now = services.now();
  auto muted = services.runtime.with_or_reject([&](MagicRuntime& r) {
    std::string name;
    if (app_name) {
      name = *app_name;
    } else if (const auto* offer = std::get_if<SuggestReadyPhase>(&r.phase)) {
      name = offer->target.app_name;
    }
    (void)cancel_magic_cast(r);
    mute_magic_for_app(r, name, now);
  });
  if (!muted) return muted;
  publish_magic_state(services);
  return {};
}

}  // namespace pemo::magic
