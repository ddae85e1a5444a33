#include "platform/clipboard_backup.hpp"

#include <array>
#include <limits>

#include "core/unicode.hpp"

namespace pemo::platform {

bool is_backed_up_target(std::string_view target) {
  static constexpr std::array<std::string_view, 6> kRequests = {"TARGETS",      "MULTIPLE", "TIMESTAMP",
                                                                "SAVE_TARGETS", "DELETE",   "INCR"};
  if (target.empty() || target.starts_with("INSERT_")) return false;
  for (const auto request : kRequests) {
    if (target == request) return false;
  }
  return true;
}

bool BackupBudget::add(std::uint64_t bytes) {
  const auto room = std::numeric_limits<std::uint64_t>::max() - total_;
  total_ = bytes > room ? std::numeric_limits<std::uint64_t>::max() : total_ + bytes;
  return !over();
}

std::string clipboard_text(std::string_view utf8) {
  const auto nul = utf8.find('\0');
  return core::unicode::to_valid_utf8(utf8.substr(0, nul));
}

}  // namespace pemo::platform
