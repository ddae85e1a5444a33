#include "magic/magic_cast.hpp"

#include <optional>

#include "core/unicode.hpp"
#include "magic/cast_model_settings.hpp"
#include "magic/cast_texts.hpp"
#include "magic/input_fingerprint.hpp"
#include "magic/magic_capture.hpp"
#include "magic/magic_publish.hpp"
#include "magic/preserved_constraints.hpp"
#include "magic/secret_detector.hpp"

namespace pemo::magic {

namespace {

CastFailure failure_of_code(std::string_view code) {
  if (code == kCaptureModifierHeld) return CastFailure::modifier_held;
  if (code == kCaptureClipboardBusy) return CastFailure::clipboard_busy;
  if (code == kCaptureAccessibilityUntrusted) return CastFailure::accessibility_untrusted;
  if (code == kCaptureBlocked) return CastFailure::blocked_terminal_or_secure;
  return CastFailure::no_readable_input;
}

void fail_with(MagicServices& services, CastFailure failure, bool english) {
  fail_magic_cast(services, std::string(cast_failure_text(failure, english)));
}

bool is_current(std::uint64_t generation) { return MAGIC_CAST_GENERATION.load() == generation; }

// A cast started from the program's own window (the optimizer panel) first gives the focus back
// to the window the user came from.
void bring_user_window_back(MagicServices& services) {
  if (!services.own_window_in_front()) return;
  std::optional<std::uint32_t> pid = services.focus_return_pid();
  if (!pid) pid = services.last_external_pid();
  if (!pid) return;
  services.refocus(*pid);
  services.sleep_ms(kRefocusSettleMs);
}

std::optional<MagicCaptureResult> capture_on_pool(MagicServices& services) {
  std::optional<MagicCaptureResult> result;
  if (!services.run_blocking([&] { result = capture_magic_input(services); })) return std::nullopt;
  return result;
}

// A delivery that did not finish is not known to have copied anything: it counts as failed.
DeliveryOutcome deliver_on_pool(MagicServices& services, const MagicTarget& target, const std::string& text) {
  DeliveryOutcome outcome = DeliveryOutcome::failed;
  if (!services.run_blocking([&] { outcome = deliver_magic_output(services, target, text); })) {
    return DeliveryOutcome::failed;
  }
  return outcome;
}

std::uint64_t enter_casting(MagicServices& services, const CapturedInput& input, const std::string& role_title) {
  const std::uint64_t generation = MAGIC_CAST_GENERATION.fetch_add(1) + 1;
  const Instant now = services.now();
  services.runtime.write_or_skip([&](MagicRuntime& r) {
    r.dismissal_counts.erase(input.target.app_name);
    r.undo = MagicUndoRecord{input.target, input.text};
    r.phase = CastingPhase{input.target, role_title, now, generation};
  });
  return generation;
}

void set_phase_and_publish(MagicServices& services, MagicPhaseState phase) {
  services.runtime.write_or_skip([&](MagicRuntime& r) { r.phase = std::move(phase); });
  publish_magic_state(services);
}

void record_written_back(MagicServices& services, const MagicTarget& target, const std::string& role_title,
                         const std::string& text) {
  const std::uint64_t fingerprint = fingerprint_input_text(target.pid, target.window, text);
  const Instant deadline = seconds_after(services.now(), kSuccessUndoableSecs);
  services.runtime.write_or_skip([&](MagicRuntime& r) {
    r.tracker.suggested_fingerprints.insert(fingerprint);
    r.tracker.fingerprint = fingerprint;
    r.tracker.armed = false;
    r.phase = SuccessUndoablePhase{target, role_title, deadline};
  });
  publish_magic_state(services);
  services.bump_stat(prefs::MagicStat::succeeded);
}

void deliver(MagicServices& services, const MagicTarget& target, const MagicStreamState& state, const std::string& text,
             bool english) {
  set_phase_and_publish(services, PastingBackPhase{target, state.role_title});
  const DeliveryOutcome outcome = deliver_on_pool(services, target, text);
  if (outcome == DeliveryOutcome::failed) {
    fail_with(services, CastFailure::delivery_failed, english);
    return;
  }
  services.play_cue(MagicCue::optimize_done);
  if (outcome == DeliveryOutcome::written_back) {
    record_written_back(services, target, state.role_title, text);
    return;
  }
  set_phase_and_publish(services,
                        ClipboardFallbackPhase{target.app_name, seconds_after(services.now(), kClipboardFallbackSecs)});
  services.bump_stat(prefs::MagicStat::fallback_copied);
}

void retitle_casting_phase(MagicServices& services, const MagicStreamState& state) {
  services.runtime.write_or_skip([&](MagicRuntime& r) {
    auto* casting = std::get_if<CastingPhase>(&r.phase);
    if (casting && casting->generation == state.generation) casting->role_title = state.role_title;
  });
  publish_magic_state(services);
}

}  // namespace

bool cancel_magic_cast(MagicRuntime& runtime) {
  if (runtime.phase_name() != MagicPhase::casting) return false;
  MAGIC_CAST_GENERATION.fetch_add(1);
  runtime.phase = IdlePhase{};
  return true;
}

void apply_magic_stream_event(MagicServices& services, MagicStreamState& state,
                              const prompt::OptimizeStreamEvent& event) {
  if (!is_current(state.generation)) return;
  if (event.matchedRoleId) {
    const std::string_view id = core::unicode::trim(*event.matchedRoleId);
    if (!id.empty()) state.matched_role_id = std::string(id);
  }
  if (event.matchedRoleTitle) {
    const std::string whole = core::unicode::to_valid_utf8(*event.matchedRoleTitle);
    const std::string title(core::unicode::take_scalars(whole, kRoleTitleScalars));
    if (!title.empty() && title != state.role_title) {
      state.role_title = title;
      retitle_casting_phase(services, state);
    }
  }
  state.output += event.delta;
  if (event.done && event.missingHardTokens) state.missing_hard_tokens = *event.missingHardTokens;
}

void run_magic_cast(MagicServices& services) {
  const bool english = services.english();
  bring_user_window_back(services);
  const auto capture = capture_on_pool(services);
  if (!capture || !*capture) {
    fail_with(services, capture ? failure_of_code(capture->error()) : CastFailure::no_readable_input, english);
    return;
  }
  const CapturedInput& input = **capture;
  if (detect_secret_in_text(input.text)) {
    fail_with(services, CastFailure::secret_detected, english);
    return;
  }
  const auto preferences = services.preferences.read_or(prefs::StoredUserPreferences{},
                                                        [](const prefs::StoredUserPreferences& p) { return p; });
  auto settings = resolve_magic_model_settings(input.text, preferences, english);
  if (!settings) {
    fail_magic_cast(services, std::move(settings.error()));
    return;
  }
  MagicStreamState state{
      enter_casting(services, input, settings->role_label), settings->request.roleId, settings->role_label, {}, {}};
  services.spawn_chime();
  publish_magic_state(services);
  services.bump_stat(prefs::MagicStat::triggered);
  const auto outcome = services.optimize(std::move(settings->request), [&](const prompt::OptimizeStreamEvent& e) {
    apply_magic_stream_event(services, state, e);
  });
  if (!is_current(state.generation)) return;
  if (!outcome) {
    fail_magic_cast(services, engine_failure_text(outcome.error()));
    return;
  }
  const std::string_view trimmed = core::unicode::trim(state.output);
  if (trimmed.empty()) {
    fail_with(services, CastFailure::empty_result, english);
    return;
  }
  const std::string text = final_cast_text(trimmed, state.matched_role_id, state.missing_hard_tokens, english);
  deliver(services, input.target, state, text, english);
}

}  // namespace pemo::magic
