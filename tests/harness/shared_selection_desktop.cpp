#include "harness/shared_selection_desktop.hpp"

#include <utility>

namespace pemo::harness {

bool SharedSelectionDesktop::modifier_down() {
  std::lock_guard lock(mutex_);
  return sim_.modifier_down();
}

void SharedSelectionDesktop::release_modifiers() {
  std::lock_guard lock(mutex_);
  sim_.release_modifiers();
}

std::uint64_t SharedSelectionDesktop::clipboard_sequence() {
  std::lock_guard lock(mutex_);
  return sim_.clipboard_sequence();
}

std::expected<platform::ClipboardBackup, platform::BackupFailure> SharedSelectionDesktop::backup_clipboard(
    std::uint64_t cap) {
  std::lock_guard lock(mutex_);
  return sim_.backup_clipboard(cap);
}

bool SharedSelectionDesktop::send_ctrl_chord(char letter) {
  std::lock_guard lock(mutex_);
  return sim_.send_ctrl_chord(letter);
}

std::optional<std::string> SharedSelectionDesktop::read_clipboard_text() {
  std::lock_guard lock(mutex_);
  return sim_.read_clipboard_text();
}

bool SharedSelectionDesktop::restore_clipboard(platform::ClipboardBackup backup, std::uint64_t sequence) {
  std::lock_guard lock(mutex_);
  return sim_.restore_clipboard(std::move(backup), sequence);
}

void SharedSelectionDesktop::sleep_ms(std::uint32_t ms) {
  std::lock_guard lock(mutex_);
  sim_.sleep_ms(ms);
}

std::vector<std::string> SharedSelectionDesktop::chord_names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const char letter : sim_.chords()) {
    const bool lower = letter >= 'a' && letter <= 'z';
    names.push_back(std::string("Ctrl+") + static_cast<char>(lower ? letter - 'a' + 'A' : letter));
  }
  return names;
}

void SharedSelectionDesktop::set_copy_answer(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  sim_.set_copy_answer(std::move(text));
}

void SharedSelectionDesktop::set_clipboard_text(std::string text) {
  std::lock_guard lock(mutex_);
  sim_.set_content(pemo::doubles::text_content(std::move(text)));
}

std::pair<std::optional<std::string>, int> SharedSelectionDesktop::clipboard_and_restores() {
  std::lock_guard lock(mutex_);
  return {sim_.read_clipboard_text(), sim_.restores()};
}

}  // namespace pemo::harness
