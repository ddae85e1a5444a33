// Fuzzes the element evaluation over a simulated tree built from the input: other applications
// hand us any role, class name and id text and any rectangle. Every element chain is evaluated
// without a crash, a box found is never empty, and a password field anywhere gives only the
// secure answer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "doubles/sim_accessibility.hpp"
#include "sensing/element_evaluation.hpp"

namespace {

using pemo::doubles::SimAccessibility;
using pemo::doubles::SimElementNode;
using pemo::platform::ElementFacts;
using pemo::platform::ElementKind;
using pemo::platform::PhysicalRect;

void require(bool holds) {
  if (!holds) std::abort();
}

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  template <typename T>
  T take() {
    T value{};
    const std::size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
  }
  // A text up to the next 0xFF byte (or the end), at most 64 bytes.
  std::string text() {
    std::string out;
    while (size > 0 && out.size() < 64) {
      const auto c = take<std::uint8_t>();
      if (c == 0xFF) break;
      out.push_back(static_cast<char>(c));
    }
    return out;
  }
};

ElementFacts facts_from(Reader& in) {
  ElementFacts f;
  f.kind = static_cast<ElementKind>(in.take<std::uint8_t>() % 8);
  const auto flags = in.take<std::uint16_t>();
  f.password = (flags & 0x001) != 0 && (flags & 0x100) != 0;  // rarely, so the other paths run
  f.text_edit = (flags & 0x002) != 0;
  f.has_value = (flags & 0x004) != 0;
  f.has_text = (flags & 0x008) != 0;
  f.read_only = (flags & 0x010) != 0;
  f.focusable = (flags & 0x020) != 0;
  f.focused = (flags & 0x040) != 0;
  f.offscreen = (flags & 0x080) != 0;
  if ((flags & 0x200) == 0) {
    f.rect = PhysicalRect{in.take<std::int32_t>(), in.take<std::int32_t>(), in.take<std::uint32_t>() % 5000,
                          in.take<std::uint32_t>() % 5000};
    if ((flags & 0x400) != 0) f.rect->width = in.take<std::uint32_t>();
  }
  f.aria_role = in.text();
  f.class_name = in.text();
  f.automation_id = in.text();
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  SimAccessibility tree;
  std::optional<std::size_t> parent;
  bool any_password = false;
  for (int i = 0; i < 9 && in.size > 0; ++i) {
    ElementFacts f = facts_from(in);
    any_password = any_password || f.password;
    parent = tree.add(SimElementNode{std::move(f), parent, std::string("text")});
  }
  if (!parent) return 0;
  tree.focus(parent);
  const auto element = tree.focused_element();
  pemo::sensing::EvaluationContext context;
  context.window_height = 200 + in.take<std::uint16_t>();
  context.want_text = true;
  context.can_climb = (size % 2) == 0;
  const auto candidate = pemo::sensing::evaluate_uia_candidate(*element, context);
  (void)pemo::sensing::classify_uia_element(*element, context.can_climb);
  if (candidate && candidate->has_box) {
    require(candidate->right - candidate->left >= 36);
    require(candidate->bottom - candidate->top >= 14);
    require(!candidate->secure_input);
  }
  if (candidate && candidate->secure_input) require(any_password && !candidate->has_rect);
  return 0;
}
