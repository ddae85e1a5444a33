// Readers of what a selection owner sends back: its list of targets and a transfer in pieces
// (INCR). Owners are other clients, so every reader takes any bytes and bounds what it keeps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clipboard_backup.hpp"

namespace pemo::platform::x11 {

// The most targets taken from one TARGETS answer; real owners list a few dozen.
inline constexpr std::size_t kMaxTargets = 256;

// The atoms of a TARGETS answer (format 32): none kept twice, None left out, a trailing partial
// item ignored, at most kMaxTargets; empty for any other format.
[[nodiscard]] std::vector<std::uint32_t> target_atoms(std::string_view bytes, std::uint8_t format);

// Puts together a transfer sent in pieces; an empty piece ends it. The pieces count against the
// backup's budget as they arrive.
class IncrAssembly {
 public:
  enum class Step : std::uint8_t { more, done, too_large };
  explicit IncrAssembly(BackupBudget& budget) : budget_(budget) {}
  Step add(std::string_view piece);
  [[nodiscard]] std::string take() { return std::move(bytes_); }

 private:
  BackupBudget& budget_;
  std::string bytes_;
};

}  // namespace pemo::platform::x11
