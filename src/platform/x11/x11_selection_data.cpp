#include "platform/x11/x11_selection_data.hpp"

#include <algorithm>
#include <cstring>

namespace pemo::platform::x11 {

std::vector<std::uint32_t> target_atoms(std::string_view bytes, std::uint8_t format) {
  std::vector<std::uint32_t> atoms;
  if (format != 32) return atoms;
  for (std::size_t at = 0; at + 4 <= bytes.size() && atoms.size() < kMaxTargets; at += 4) {
    std::uint32_t atom = 0;
    std::memcpy(&atom, bytes.data() + at, 4);
    if (atom != 0 && std::find(atoms.begin(), atoms.end(), atom) == atoms.end()) atoms.push_back(atom);
  }
  return atoms;
}

IncrAssembly::Step IncrAssembly::add(std::string_view piece) {
  if (piece.empty()) return Step::done;
  if (!budget_.add(piece.size())) return Step::too_large;
  bytes_.append(piece);
  return Step::more;
}

}  // namespace pemo::platform::x11
