// The harness's simulated clipboard-and-keyboard for the selection capture: the scripted desktop
// of src/doubles behind one lock, because the capture types its shortcuts on a blocking-pool
// thread while the scenario's read-backs run on the main thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doubles/sim_selection_desktop.hpp"

namespace pemo::harness {

class SharedSelectionDesktop final : public platform::SelectionDesktop {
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

  // The shortcuts typed so far, in order, as the user reads them ("Ctrl+A").
  [[nodiscard]] std::vector<std::string> chord_names() const;
  // The application in front answers Ctrl+C by copying `text` (none: it ignores the shortcut).
  void set_copy_answer(std::optional<std::string> text);
  // Another program puts `text` on the clipboard.
  void set_clipboard_text(std::string text);
  // The clipboard's text now, and how many times the capture put a kept clipboard back.
  [[nodiscard]] std::pair<std::optional<std::string>, int> clipboard_and_restores();

 private:
  mutable std::mutex mutex_;
  pemo::doubles::SimSelectionDesktop sim_;
};

}  // namespace pemo::harness
