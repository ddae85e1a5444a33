// The selection capture's desktop on X11. On a connection of its own it reads the CLIPBOARD
// selection (TARGETS first: no answer within 180 ms means the clipboard cannot be copied now;
// then every form of the content, in pieces when the owner sends INCR), reads the keyboard's
// modifier state and types through XTest. The change counter and the serving of the content
// again belong to the clipboard owner thread. Errors of this connection come back as replies and
// are answered with the step's neutral result.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "platform/selection_desktop.hpp"
#include "platform/x11/x11_clipboard_owner.hpp"

namespace pemo::platform::x11 {

class X11SelectionDesktop final : public SelectionDesktop {
 public:
  // Connects to `display_name` (empty: $DISPLAY); `owner` outlives it.
  [[nodiscard]] static std::expected<std::unique_ptr<X11SelectionDesktop>, std::string> connect(
      X11ClipboardOwner& owner, const std::string& display_name = {});
  ~X11SelectionDesktop() override;
  X11SelectionDesktop(const X11SelectionDesktop&) = delete;
  X11SelectionDesktop& operator=(const X11SelectionDesktop&) = delete;

  [[nodiscard]] bool modifier_down() override;
  void release_modifiers() override;
  [[nodiscard]] std::uint64_t clipboard_sequence() override;
  [[nodiscard]] std::expected<ClipboardBackup, BackupFailure> backup_clipboard(std::uint64_t cap) override;
  [[nodiscard]] bool send_ctrl_chord(char letter) override;
  [[nodiscard]] std::optional<std::string> read_clipboard_text() override;
  bool restore_clipboard(ClipboardBackup backup, std::uint64_t sequence) override;
  void sleep_ms(std::uint32_t ms) override;

  struct Connection;

 private:
  X11SelectionDesktop(X11ClipboardOwner& owner, std::unique_ptr<Connection> connection);
  X11ClipboardOwner& owner_;
  std::unique_ptr<Connection> connection_;
};

}  // namespace pemo::platform::x11
