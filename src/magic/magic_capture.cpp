#include "magic/magic_capture.hpp"

#include "core/unicode.hpp"

namespace pemo::magic {

namespace {

constexpr std::size_t kMinCapturedScalars = 2;
constexpr int kFocusReturnProbes = 4;
constexpr std::uint64_t kFocusReturnPollMs = 50;

bool long_enough(std::string_view text) {
  return core::unicode::count_scalars(core::unicode::trim(text)) >= kMinCapturedScalars;
}

MagicCaptureResult captured(std::string text, const sensing::ForegroundTarget& probed) {
  return CapturedInput{std::move(text), magic_target_of(probed)};
}

// The copy shortcut types into the window whenever the probe read no text: applications that
// expose nothing to accessibility (Chromium and Electron without their switch) are where most
// prompts are typed. The refusals (terminal, password field, our own windows) came before.
MagicCaptureResult capture_by_selection(MagicServices& services, const sensing::ForegroundTarget& probed) {
  services.mark_self_clipboard_write();
  services.suppress_keystroke_counting(kSelectionKeystrokeSuppressMs);
  const auto copied = services.capture_selection({probed.window_id.value_or(0), *probed.pid});
  if (!copied) {
    return std::unexpected(copied.error() == sensing::CaptureError::modifier_held ? kCaptureModifierHeld
                                                                                  : kCaptureClipboardBusy);
  }
  if (!*copied || !long_enough(**copied)) return std::unexpected(kCaptureEmptyInput);
  return captured(std::move(**copied), probed);
}

// The application takes its focus back a moment after the shortcut's keys are let go: a window
// of another application that shows no input box yet is probed again a few times.
sensing::ForegroundTarget probe_once_focus_returns(MagicServices& services) {
  services.wait_for_shortcut_release();
  sensing::ForegroundTarget probed = services.probe_foreground();
  for (int again = 0; again < kFocusReturnProbes && probed.pid && !probed.input_found && !probed.terminal; ++again) {
    services.sleep_ms(kFocusReturnPollMs);
    probed = services.probe_foreground();
  }
  return probed;
}

bool same_box(const sensing::ForegroundTarget& probed, const MagicTarget& target) {
  if (probed.pid != target.pid) return false;
  if (target.window && probed.window_id != target.window) return false;
  return !probed.secure_input && !probed.terminal;
}

}  // namespace

MagicTarget magic_target_of(const sensing::ForegroundTarget& probed) {
  return {probed.app.empty() ? std::string("App") : probed.app, probed.window_id, probed.pid.value_or(0)};
}

MagicCaptureResult capture_magic_input(MagicServices& services) {
  const sensing::ForegroundTarget probed = probe_once_focus_returns(services);
  if (probed.terminal || probed.secure_input) return std::unexpected(kCaptureBlocked);
  if (!probed.pid) return std::unexpected(kCaptureNoExternalWindow);
  if (probed.text && long_enough(*probed.text)) return captured(*probed.text, probed);
  return capture_by_selection(services, probed);
}

DeliveryOutcome deliver_magic_output(MagicServices& services, const MagicTarget& target, std::string_view text) {
  const bool same = same_box(services.probe_foreground(), target);
  services.mark_self_clipboard_write();
  if (same && services.set_focused_value(target.pid, text, kFocusedValueWaitMs)) return DeliveryOutcome::written_back;
  return services.write_clipboard(text) ? DeliveryOutcome::copied : DeliveryOutcome::failed;
}

}  // namespace pemo::magic
