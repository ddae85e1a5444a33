// Fuzzes what optimizer_bounds.json may hold (the user, another program or a crash can leave
// anything there): the reader ends in bounds or a complaint, never a crash or a hang, and bounds
// it accepts survive their own file form.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/state/optimizer_bounds.hpp"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

bool same_number(double a, double b) { return a == b || (a != a && b != b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto bounds = pemo::shell::state::read_optimizer_bounds(text);
  if (!bounds) {
    require(!bounds.error().empty());
    return 0;
  }
  const auto again = pemo::shell::state::read_optimizer_bounds(pemo::shell::state::optimizer_bounds_file_text(*bounds));
  // A non-finite number is written as null, which the reader refuses: the only way back to none.
  const bool finite = std::abs(bounds->logical_x) <= 1e308 && std::abs(bounds->logical_y) <= 1e308 &&
                      std::abs(bounds->logical_w) <= 1e308;
  if (!finite) return 0;
  require(again.has_value());
  require(same_number(again->logical_x, bounds->logical_x) && same_number(again->logical_w, bounds->logical_w));
  require(again->customized == bounds->customized);
  return 0;
}
