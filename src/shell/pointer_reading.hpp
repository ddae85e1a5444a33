// The pointer as the companion loop reads it, asked of the desktop only when it may have changed.
// Asking costs a round trip to the display server, 125 times a second; while the raw-input
// counters see no pointer report and no button was down at the last reading, the pointer is still
// where that reading found it. A pointer moved without any report (a program warping it) is
// caught by a fresh reading at least every kPointerRecheck.
#pragma once

#include <cstdint>
#include <optional>

#include "core/clock.hpp"
#include "platform/desktop.hpp"
#include "sensing/raw_input_counters.hpp"

namespace pemo::shell {

inline constexpr std::uint64_t kPointerRecheckNs = 250'000'000;

class PointerReading {
 public:
  // The pointer now (none when it cannot be read), from the desktop or from the last reading.
  [[nodiscard]] std::optional<platform::PointerNow> read(const platform::Desktop& desktop,
                                                         const platform::RawInputCounters& counters,
                                                         std::uint64_t now_ns);
  // Until when the last reading stands while no pointer report arrives; none while every pass
  // must ask the desktop (no raw input, a button down, nothing read yet).
  [[nodiscard]] std::optional<std::uint64_t> fresh_until(const platform::RawInputCounters& counters) const;

 private:
  [[nodiscard]] bool still_valid(const platform::RawInputCounters& counters, std::uint64_t reports,
                                 std::uint64_t now_ns) const;

  std::optional<platform::PointerNow> last_;
  std::uint64_t reports_at_last_ = 0;
  std::uint64_t read_at_ns_ = 0;
};

}  // namespace pemo::shell
