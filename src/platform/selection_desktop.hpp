// What copying another application's selected text asks of the desktop: whether the user still
// holds a modifier, the clipboard's change counter, a copy of its content and the content served
// again, the copy shortcut typed as injected keys, and the clipboard's text. The order of the steps
// and the guards between them live in the core (sensing/selection_capture); the X11 backend
// (x11/x11_selection_desktop) answers over XFixes, XTest and selection transfers; the simulated
// one (sim/) is scripted by tests.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "platform/clipboard_backup.hpp"

namespace pemo::platform {

enum class BackupFailure : std::uint8_t {
  cannot_open,  // the clipboard's owner did not list its content in time
  too_large,    // the content is over kClipboardBackupCap
};

class SelectionDesktop {
 public:
  virtual ~SelectionDesktop() = default;
  // Ctrl, Alt, Shift or a Super key is down now.
  [[nodiscard]] virtual bool modifier_down() = 0;
  // Sends a key-up for each of those modifiers that is down now.
  virtual void release_modifiers() = 0;
  // Counts the clipboard's changes of owner; only differences mean something.
  [[nodiscard]] virtual std::uint64_t clipboard_sequence() = 0;
  // Copies every form of the clipboard's content, at most `cap` bytes in all.
  [[nodiscard]] virtual std::expected<ClipboardBackup, BackupFailure> backup_clipboard(std::uint64_t cap) = 0;
  // Types Ctrl+`letter` ('a' or 'c') as injected input into the window with the keyboard focus.
  [[nodiscard]] virtual bool send_ctrl_chord(char letter) = 0;
  // The clipboard's text, or none when it holds none or cannot be read.
  [[nodiscard]] virtual std::optional<std::string> read_clipboard_text() = 0;
  // Serves `backup` as the clipboard's content, only while the counter still reads `sequence`;
  // false when it did not.
  virtual bool restore_clipboard(ClipboardBackup backup, std::uint64_t sequence) = 0;
  // Blocks the calling thread; the simulated desktop moves its clock instead.
  virtual void sleep_ms(std::uint32_t ms) = 0;
};

}  // namespace pemo::platform
