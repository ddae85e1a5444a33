// Fuzzes the readers of what clipboard owners send back (any client can answer anything): the
// first byte picks a reader, the rest is the owner's bytes. A target list stays within its bounds
// without None or repeats; pieces of a transfer never pass the budget; text is valid UTF-8 with no
// NUL and a prefix of the input where the input was valid.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/unicode.hpp"
#include "platform/clipboard_backup.hpp"
#include "platform/x11/x11_selection_data.hpp"

namespace {

using namespace pemo::platform;

void require(bool holds) {
  if (!holds) std::abort();
}

void check_targets(std::string_view bytes, std::uint8_t format) {
  const auto atoms = x11::target_atoms(bytes, format);
  require(atoms.size() <= x11::kMaxTargets && atoms.size() <= bytes.size() / 4);
  require(format == 32 || atoms.empty());
  require(std::find(atoms.begin(), atoms.end(), 0U) == atoms.end());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    require(std::find(atoms.begin() + static_cast<std::ptrdiff_t>(i) + 1, atoms.end(), atoms[i]) == atoms.end());
  }
}

// Pieces are separated by '|'; the cap is small so the budget is reached.
void check_pieces(std::string_view bytes, std::uint64_t cap) {
  BackupBudget budget(cap);
  x11::IncrAssembly assembly(budget);
  std::size_t kept = 0;
  auto step = x11::IncrAssembly::Step::more;
  while (step == x11::IncrAssembly::Step::more) {
    const auto bar = bytes.find('|');
    const auto piece = bytes.substr(0, bar);
    step = assembly.add(piece);
    if (step == x11::IncrAssembly::Step::more) kept += piece.size();
    if (bar == std::string_view::npos) {
      if (step == x11::IncrAssembly::Step::more) step = assembly.add({});
      break;
    }
    bytes.remove_prefix(bar + 1);
  }
  const auto whole = assembly.take();
  require(whole.size() == kept && kept <= cap);
  require(step != x11::IncrAssembly::Step::too_large || budget.over());
}

void check_text(std::string_view bytes) {
  const auto text = clipboard_text(bytes);
  require(pemo::core::unicode::is_valid_utf8(text));
  require(text.find('\0') == std::string::npos);
  const auto before_nul = bytes.substr(0, bytes.find('\0'));
  if (pemo::core::unicode::is_valid_utf8(before_nul)) require(text == before_nul);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0:
      check_targets(bytes, 32);
      break;
    case 1:
      check_targets(bytes, static_cast<std::uint8_t>(data[0] >> 2));
      break;
    case 2:
      check_pieces(bytes, data[0] >> 2);
      break;
    default:
      check_text(bytes);
      break;
  }
  (void)is_backed_up_target(bytes);
  return 0;
}
