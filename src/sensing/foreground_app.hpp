// The foreground application as the desktop reports it: who owns the window in front, where the
// window lies and where its monitor's work area begins, all in logical pixels.
#pragma once

#include <cstdint>
#include <string>

namespace pemo::sensing {

struct ForegroundAppSnapshot {
  std::string process_name;  // image file stem, case kept; empty when the process cannot be read
  std::uint64_t window = 0;  // the desktop's window id
  double left = 0.0;         // logical pixels
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
  double work_top = 0.0;  // top of the work area of the monitor at the window's centre
  std::uint32_t pid = 0;
  std::uint32_t window_id = 1;  // low 32 bits of the window id; never 0
  bool operator==(const ForegroundAppSnapshot&) const = default;
};

}  // namespace pemo::sensing
