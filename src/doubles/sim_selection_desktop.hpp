// The simulated clipboard and keyboard of the selection capture: content with a change counter,
// modifiers a test holds down until a given time, and an application in front that answers Ctrl+C
// by putting its selection on the clipboard after a delay. Time moves only through sleep_ms.
// Records every shortcut typed, every modifier key-up and every restore.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/selection_desktop.hpp"

namespace pemo::doubles {

class SimSelectionDesktop final : public platform::SelectionDesktop {
 public:
  [[nodiscard]] bool modifier_down() override;
  void release_modifiers() override;
  [[nodiscard]] std::uint64_t clipboard_sequence() override;
  [[nodiscard]] std::expected<platform::ClipboardBackup, platform::BackupFailure> backup_clipboard(
      std::uint64_t cap) override;
  [[nodiscard]] bool send_ctrl_chord(char letter) override;
  [[nodiscard]] std::optional<std::string> read_clipboard_text() override;
  bool restore_clipboard(platform::ClipboardBackup backup, std::uint64_t sequence) override;
  void sleep_ms(std::uint32_t ms) override;

  // --- test controls ---
  // Another program puts `content` on the clipboard.
  void set_content(platform::ClipboardBackup content);
  [[nodiscard]] const platform::ClipboardBackup& content() const { return content_; }
  // The user holds a modifier until the clock reads `until_ms` (it stays held through key-ups a
  // physical keyboard still reports).
  void hold_modifier_until(std::uint64_t until_ms) { modifier_until_ms_ = until_ms; }
  // A modifier is down until the next key-up the capture sends (a stuck or late-pressed key).
  void press_modifier_until_release() { modifier_latched_ = true; }
  // The application's answer to Ctrl+C: its selection as UTF-8 bytes `delay_ms` later; none: it
  // ignores the shortcut.
  void set_copy_answer(std::optional<std::string> utf8, std::uint32_t delay_ms = 10);
  void fail_backup(std::optional<platform::BackupFailure> failure) { backup_failure_ = failure; }
  void fail_chords(bool fail) { fail_chords_ = fail; }
  // Runs before each shortcut is typed (a test switches the focus there).
  void on_chord(std::function<void(char)> hook) { on_chord_ = std::move(hook); }
  // Runs after each read of the change counter with the number of reads so far.
  void on_sequence_read(std::function<void(int)> hook) { on_sequence_read_ = std::move(hook); }
  // Runs after each sleep with the clock's new reading.
  void on_sleep(std::function<void(std::uint64_t)> hook) { on_sleep_ = std::move(hook); }

  [[nodiscard]] std::uint64_t now_ms() const { return now_ms_; }
  [[nodiscard]] const std::vector<char>& chords() const { return chords_; }
  [[nodiscard]] int modifier_releases() const { return modifier_releases_; }
  [[nodiscard]] int restores() const { return restores_; }
  [[nodiscard]] int backups() const { return backups_; }

 private:
  void apply_pending_copy();

  platform::ClipboardBackup content_;
  std::uint64_t sequence_ = 1;
  std::uint64_t now_ms_ = 0;
  std::uint64_t modifier_until_ms_ = 0;
  bool modifier_latched_ = false;
  std::optional<std::string> copy_answer_;
  std::uint32_t copy_delay_ms_ = 10;
  std::optional<std::uint64_t> copy_due_ms_;
  std::optional<platform::BackupFailure> backup_failure_;
  bool fail_chords_ = false;
  std::function<void(char)> on_chord_;
  std::function<void(int)> on_sequence_read_;
  std::function<void(std::uint64_t)> on_sleep_;
  int sequence_reads_ = 0;
  std::vector<char> chords_;
  int modifier_releases_ = 0;
  int restores_ = 0;
  int backups_ = 0;
};

// A clipboard holding UTF-8 text only, as a text editor puts it there.
[[nodiscard]] platform::ClipboardBackup text_content(std::string utf8);

}  // namespace pemo::doubles
