#include "magic/magic_suggestion.hpp"

#include <algorithm>

#include "core/unicode.hpp"
#include "magic/input_fingerprint.hpp"
#include "magic/magic_view_builder.hpp"
#include "magic/secret_detector.hpp"

namespace pemo::magic {

namespace {

constexpr std::uint64_t kConsentTimeoutSecs = 20;
constexpr std::uint64_t kOfferIgnoredSecs = 18;
constexpr std::size_t kMinOfferedChars = 10;
constexpr std::size_t kMaxSuggestedFingerprints = 256;
constexpr std::uint8_t kDismissalsToMute = 3;

SuggestionOutcome became_idle(MagicRuntime& runtime, std::string_view shortcut, bool english) {
  runtime.phase = IdlePhase{};
  return {SuggestionChange::changed, build_magic_state_view(runtime, shortcut, english), {}};
}

// An application without a process name is offered, counted and muted under this one.
std::string offered_app_name(const std::string& app_name) { return app_name.empty() ? "App" : app_name; }

bool timed_out(const MagicPhaseState& phase, const SuggestionInputs& in) {
  if (const auto* consent = std::get_if<AwaitingConsentPhase>(&phase))
    return in.panel_open || whole_seconds_since(in.now, consent->asked_at) >= kConsentTimeoutSecs;
  if (const auto* success = std::get_if<SuccessUndoablePhase>(&phase)) return in.now >= success->deadline;
  if (const auto* fallback = std::get_if<ClipboardFallbackPhase>(&phase)) return in.now >= fallback->deadline;
  if (const auto* failed = std::get_if<FailedRecoverPhase>(&phase)) return in.now >= failed->deadline;
  return false;
}

bool may_offer_here(const SuggestionInputs& in) {
  const ForegroundTarget& t = in.target;
  return !in.panel_open && in.sensing && in.settings.enabled && t.pid && !t.secure_input && !t.terminal &&
         t.input_found;
}

// A mute that has run out is removed on the way.
bool muted_now(MagicRuntime& runtime, const std::string& app_name, Instant now) {
  const auto entry = runtime.muted_until.find(app_name);
  if (entry == runtime.muted_until.end()) return false;
  if (now < entry->second) return true;
  runtime.muted_until.erase(entry);
  return false;
}

// A new input box starts a fresh watch: it has to be typed into before it is offered.
bool took_up_new_target(SuggestionTracker& tracker, const ForegroundTarget& t) {
  const TrackedInput input{*t.pid, t.window_id};
  if (tracker.target == input) return false;
  tracker.target = input;
  tracker.fingerprint.reset();
  if (t.text) tracker.fingerprint = fingerprint_input_text(input.pid, input.window, *t.text);
  tracker.steady_since.reset();
  tracker.armed = false;
  return true;
}

std::uint64_t pause_threshold_ms(std::uint8_t idle_threshold_secs) {
  return std::clamp<std::uint64_t>(idle_threshold_secs, 5, 30) * 1000;
}

bool rested_long_enough(const SuggestionTracker& tracker, const SuggestionInputs& in) {
  const std::uint64_t steady_ms = in.now > *tracker.steady_since ? (in.now - *tracker.steady_since) / 1'000'000 : 0;
  return std::min(in.idle_ms, steady_ms) >= pause_threshold_ms(in.settings.idle_threshold_secs);
}

// The text has been edited since it was last seen: watch it rest from now on.
bool saw_edit(SuggestionTracker& tracker, std::uint64_t fingerprint, Instant now) {
  if (tracker.fingerprint == fingerprint) return false;
  tracker.fingerprint = fingerprint;
  tracker.steady_since = now;
  tracker.armed = true;
  return true;
}

SuggestionOutcome offer(MagicRuntime& runtime, const SuggestionInputs& in, std::uint64_t fingerprint) {
  auto& tracker = runtime.tracker;
  if (tracker.suggested_fingerprints.size() > kMaxSuggestedFingerprints) tracker.suggested_fingerprints.clear();
  tracker.suggested_fingerprints.insert(fingerprint);
  tracker.armed = false;
  const ForegroundTarget& t = in.target;
  runtime.phase = SuggestReadyPhase{{offered_app_name(t.app), t.window_id, *t.pid}, in.now, fingerprint};
  return {SuggestionChange::suggested, build_magic_state_view(runtime, in.settings.shortcut, in.english), {}};
}

SuggestionOutcome evaluate_idle(MagicRuntime& runtime, const SuggestionInputs& in) {
  const ForegroundTarget& t = in.target;
  auto& tracker = runtime.tracker;
  if (!may_offer_here(in) || muted_now(runtime, offered_app_name(t.app), in.now)) return {};
  if (took_up_new_target(tracker, t) || !t.text) return {};
  const std::string_view text = core::unicode::trim(*t.text);
  const std::size_t chars = core::unicode::count_scalars(text);
  if (chars == 0) {
    tracker.fingerprint.reset();
    return {};
  }
  const std::uint64_t fingerprint = fingerprint_input_text(*t.pid, t.window_id, text);
  if (saw_edit(tracker, fingerprint, in.now)) return {};
  if (chars < kMinOfferedChars || !tracker.armed || tracker.suggested_fingerprints.contains(fingerprint) ||
      detect_secret_in_text(text) || !tracker.steady_since || !rested_long_enough(tracker, in))
    return {};
  return offer(runtime, in, fingerprint);
}

bool moved_on(const SuggestReadyPhase& offer, const ForegroundTarget& t) {
  return !t.pid || *t.pid != offer.target.pid || (offer.target.window && t.window_id != offer.target.window);
}

// The offer's end: counted as a dismissal when the text changed or the offer was ignored.
SuggestionOutcome end_offer(MagicRuntime& runtime, const std::string& app_name, bool dismissed, Instant now,
                            std::string_view shortcut, bool english) {
  const bool muted = dismissed && count_magic_dismissal(runtime, app_name, now);
  auto outcome = became_idle(runtime, shortcut, english);
  if (muted) {
    outcome.change = SuggestionChange::auto_muted;
    outcome.muted_app = app_name;
  }
  return outcome;
}

SuggestionOutcome evaluate_offer(MagicRuntime& runtime, const SuggestionInputs& in) {
  const auto offer = std::get<SuggestReadyPhase>(runtime.phase);
  const ForegroundTarget& t = in.target;
  std::optional<std::uint64_t> changed_fingerprint;
  if (t.text) {
    const auto fingerprint = fingerprint_input_text(offer.target.pid, offer.target.window, *t.text);
    if (fingerprint != offer.fingerprint) changed_fingerprint = fingerprint;
  }
  const bool ignored = whole_seconds_since(in.now, offer.shown_at) >= kOfferIgnoredSecs;
  const bool withdraw =
      moved_on(offer, t) || in.panel_open || t.secure_input || t.terminal || !in.sensing || !in.settings.enabled;
  if (!withdraw && !changed_fingerprint && !ignored) return {};
  if (changed_fingerprint) {
    runtime.tracker.fingerprint = changed_fingerprint;
    runtime.tracker.steady_since = in.now;
    runtime.tracker.armed = true;
  }
  return end_offer(runtime, offer.target.app_name, changed_fingerprint || ignored, in.now, in.settings.shortcut,
                   in.english);
}

}  // namespace

SuggestionOutcome evaluate_magic_suggestion(MagicRuntime& runtime, const SuggestionInputs& in) {
  switch (runtime.phase_name()) {
    case MagicPhase::idle:
      return evaluate_idle(runtime, in);
    case MagicPhase::suggest_ready:
      return evaluate_offer(runtime, in);
    case MagicPhase::casting:
    case MagicPhase::pasting_back:
      return {};
    default:
      return timed_out(runtime.phase, in) ? became_idle(runtime, in.settings.shortcut, in.english)
                                          : SuggestionOutcome{};
  }
}

SuggestionOutcome dismiss_magic_suggestion(MagicRuntime& runtime, Instant now, std::string_view shortcut,
                                           bool english) {
  runtime.tracker.armed = true;
  runtime.tracker.steady_since = now;
  if (const auto* offer = std::get_if<SuggestReadyPhase>(&runtime.phase)) {
    const std::string app_name = offer->target.app_name;
    return end_offer(runtime, app_name, true, now, shortcut, english);
  }
  if (!std::holds_alternative<AwaitingConsentPhase>(runtime.phase)) return {};
  return became_idle(runtime, shortcut, english);
}

bool count_magic_dismissal(MagicRuntime& runtime, const std::string& app_name, Instant now) {
  if (app_name.empty()) return false;
  std::uint8_t& count = runtime.dismissal_counts[app_name];
  if (count < 255) ++count;
  if (count < kDismissalsToMute) return false;
  count = 0;
  runtime.muted_until[app_name] = seconds_after(now, kMagicMuteSecs);
  return true;
}

void mute_magic_for_app(MagicRuntime& runtime, const std::string& app_name, Instant now) {
  if (!core::unicode::trim(app_name).empty()) {
    runtime.dismissal_counts.erase(app_name);
    runtime.muted_until[app_name] = seconds_after(now, kMagicMuteSecs);
  }
  runtime.phase = IdlePhase{};
}

}  // namespace pemo::magic
