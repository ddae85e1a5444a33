// A copy of what the clipboard holds, taken before the program types a copy shortcut into another
// application and served again afterwards, and the rules for reading the clipboard's bytes: which
// targets are worth copying, how much may be copied at most, and how its text is decoded. These
// bytes come from other applications, so every reader here accepts any input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pemo::platform {

// One form of the clipboard's content: the target asked for (a MIME type or an atom name such as
// UTF8_STRING), the type and format the owner answered with, and its bytes.
struct ClipboardEntry {
  std::string target;
  std::string type;
  std::uint8_t format = 8;  // bits per item: 8, 16 or 32
  std::string bytes;
  bool operator==(const ClipboardEntry&) const = default;
};

// The entries in the order the owner listed its targets.
using ClipboardBackup = std::vector<ClipboardEntry>;

// The most a backup may hold; a larger clipboard is left alone and nothing is typed.
inline constexpr std::uint64_t kClipboardBackupCap = 64ULL * 1024 * 1024;

// False for the targets that are requests rather than content (TARGETS, MULTIPLE, TIMESTAMP,
// SAVE_TARGETS, DELETE, INSERT_SELECTION, INSERT_PROPERTY and the rest of INSERT_*) and for INCR,
// which only announces a transfer in pieces.
[[nodiscard]] bool is_backed_up_target(std::string_view target);

// The running byte total of a backup, saturating; over() once it passes the cap.
class BackupBudget {
 public:
  explicit BackupBudget(std::uint64_t cap = kClipboardBackupCap) : cap_(cap) {}
  // Adds `bytes`; false once the total is over the cap.
  bool add(std::uint64_t bytes);
  [[nodiscard]] bool over() const { return total_ > cap_; }
  [[nodiscard]] std::uint64_t total() const { return total_; }

 private:
  std::uint64_t cap_;
  std::uint64_t total_ = 0;
};

// The clipboard's UTF-8 text: everything before the first NUL, each ill-formed sequence replaced
// by U+FFFD.
[[nodiscard]] std::string clipboard_text(std::string_view utf8);

}  // namespace pemo::platform
