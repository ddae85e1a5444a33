#include "shell/pointer_reading.hpp"

namespace pemo::shell {

std::optional<std::uint64_t> PointerReading::fresh_until(const platform::RawInputCounters& counters) const {
  // Without raw input nothing reports a move; a button held down may come up without a report.
  if (!last_ || !counters.raw_input_registered.load() || last_->left || last_->right) return std::nullopt;
  return read_at_ns_ + kPointerRecheckNs;
}

bool PointerReading::still_valid(const platform::RawInputCounters& counters, std::uint64_t reports,
                                 std::uint64_t now_ns) const {
  const auto until = fresh_until(counters);
  return until && reports == reports_at_last_ && now_ns >= read_at_ns_ && now_ns < *until;
}

std::optional<platform::PointerNow> PointerReading::read(const platform::Desktop& desktop,
                                                         const platform::RawInputCounters& counters,
                                                         std::uint64_t now_ns) {
  // The count is taken before the reading, so a report that arrives during it brings the next one.
  const std::uint64_t reports = counters.pointer_reports.load();
  if (still_valid(counters, reports, now_ns)) return last_;
  last_ = desktop.pointer();
  reports_at_last_ = reports;
  read_at_ns_ = now_ns;
  return last_;
}

}  // namespace pemo::shell
