#include "sensing/selection_capture.hpp"

#include <utility>

#include "core/unicode.hpp"
#include "sensing/desktop_queries.hpp"
#include "sensing/window_classification.hpp"

namespace pemo::sensing {
namespace {

constexpr std::uint32_t kModifierPollMs = 10;
constexpr int kModifierPolls = 60;
constexpr std::uint32_t kBetweenChordsMs = 32;
constexpr std::uint32_t kCopyPollMs = 16;
constexpr int kCopyPolls = 25;
constexpr std::uint32_t kCopySettleMs = 20;

// Guards and types one shortcut: nothing is sent when the target left the front.
bool send_guarded_chord(platform::SelectionDesktop& selection, const platform::Desktop& desktop, CaptureTarget target,
                        char letter) {
  if (!target_still_in_front(desktop, target)) return false;
  selection.release_modifiers();
  return selection.send_ctrl_chord(letter);
}

// Polls for the copy to change the clipboard; its text once it did.
std::optional<std::string> wait_for_copied_text(platform::SelectionDesktop& selection, std::uint64_t seq0) {
  for (int poll = 0; poll < kCopyPolls; ++poll) {
    selection.sleep_ms(kCopyPollMs);
    if (selection.clipboard_sequence() == seq0) continue;
    selection.sleep_ms(kCopySettleMs);
    return selection.read_clipboard_text();
  }
  return std::nullopt;
}

// Puts the backup back unless the copy never changed the clipboard or it is still changing (then
// another program's newer content stays).
void restore_after_copy(platform::SelectionDesktop& selection, platform::ClipboardBackup backup, std::uint64_t seq0) {
  const auto seq1 = selection.clipboard_sequence();
  if (seq1 == seq0 || selection.clipboard_sequence() != seq1) return;
  selection.restore_clipboard(std::move(backup), seq1);
}

}  // namespace

bool wait_for_modifiers_released(platform::SelectionDesktop& selection) {
  for (int sleeps = 0; selection.modifier_down(); ++sleeps) {
    if (sleeps == kModifierPolls) return false;
    selection.sleep_ms(kModifierPollMs);
  }
  return true;
}

bool target_still_in_front(const platform::Desktop& desktop, CaptureTarget target) {
  const auto front = desktop.foreground_window();
  if (!front || front->id != target.window || front->pid != target.pid) return false;
  return !is_terminal_app(query_process_name(desktop, front->pid));
}

CaptureResult capture_selected_text(platform::SelectionDesktop& selection, const platform::Desktop& desktop,
                                    CaptureTarget target) {
  if (!wait_for_modifiers_released(selection)) return std::unexpected(CaptureError::modifier_held);
  auto backup = selection.backup_clipboard(platform::kClipboardBackupCap);
  if (!backup) return std::unexpected(CaptureError::clipboard_busy);
  const auto seq0 = selection.clipboard_sequence();
  if (!send_guarded_chord(selection, desktop, target, 'a')) return std::nullopt;
  selection.sleep_ms(kBetweenChordsMs);
  if (!send_guarded_chord(selection, desktop, target, 'c')) return std::nullopt;
  auto text = wait_for_copied_text(selection, seq0);
  restore_after_copy(selection, std::move(*backup), seq0);
  if (!text || core::unicode::is_blank(*text)) return std::nullopt;
  return text;
}

}  // namespace pemo::sensing
