#include "doubles/sim_selection_desktop.hpp"

#include <utility>

namespace pemo::doubles {

platform::ClipboardBackup text_content(std::string utf8) {
  return {platform::ClipboardEntry{"UTF8_STRING", "UTF8_STRING", 8, std::move(utf8)}};
}

bool SimSelectionDesktop::modifier_down() { return modifier_latched_ || now_ms_ < modifier_until_ms_; }

void SimSelectionDesktop::release_modifiers() {
  if (!modifier_down()) return;
  ++modifier_releases_;
  modifier_latched_ = false;
}

std::uint64_t SimSelectionDesktop::clipboard_sequence() {
  apply_pending_copy();
  const auto seen = sequence_;
  if (on_sequence_read_) on_sequence_read_(++sequence_reads_);
  return seen;
}

std::expected<platform::ClipboardBackup, platform::BackupFailure> SimSelectionDesktop::backup_clipboard(
    std::uint64_t cap) {
  ++backups_;
  if (backup_failure_) return std::unexpected(*backup_failure_);
  platform::BackupBudget budget(cap);
  platform::ClipboardBackup copy;
  for (const auto& entry : content_) {
    if (!platform::is_backed_up_target(entry.target)) continue;
    if (!budget.add(entry.bytes.size())) return std::unexpected(platform::BackupFailure::too_large);
    copy.push_back(entry);
  }
  return copy;
}

bool SimSelectionDesktop::send_ctrl_chord(char letter) {
  if (on_chord_) on_chord_(letter);
  if (fail_chords_) return false;
  chords_.push_back(letter);
  if (letter == 'c' && copy_answer_) copy_due_ms_ = now_ms_ + copy_delay_ms_;
  return true;
}

std::optional<std::string> SimSelectionDesktop::read_clipboard_text() {
  apply_pending_copy();
  for (const auto& entry : content_) {
    if (entry.target == "UTF8_STRING") return platform::clipboard_text(entry.bytes);
  }
  return std::nullopt;
}

bool SimSelectionDesktop::restore_clipboard(platform::ClipboardBackup backup, std::uint64_t sequence) {
  apply_pending_copy();
  if (sequence_ != sequence) return false;
  ++restores_;
  set_content(std::move(backup));
  return true;
}

void SimSelectionDesktop::sleep_ms(std::uint32_t ms) {
  now_ms_ += ms;
  if (on_sleep_) on_sleep_(now_ms_);
}

void SimSelectionDesktop::set_content(platform::ClipboardBackup content) {
  content_ = std::move(content);
  ++sequence_;
}

void SimSelectionDesktop::set_copy_answer(std::optional<std::string> utf8, std::uint32_t delay_ms) {
  copy_answer_ = std::move(utf8);
  copy_delay_ms_ = delay_ms;
}

void SimSelectionDesktop::apply_pending_copy() {
  if (!copy_due_ms_ || now_ms_ < *copy_due_ms_) return;
  copy_due_ms_.reset();
  set_content(text_content(*copy_answer_));
}

}  // namespace pemo::doubles
