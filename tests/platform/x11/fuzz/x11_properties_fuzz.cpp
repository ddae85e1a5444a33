// Fuzzes the readers of window properties (any client can write any bytes there): the first byte
// picks a property, the rest is its value; every reader answers within its bounds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/unicode.hpp"
#include "platform/x11/x11_properties.hpp"

namespace {

using namespace pemo::platform;

void require(bool holds) {
  if (!holds) std::abort();
}

std::vector<std::uint32_t> as_values(std::string_view bytes) {
  std::vector<std::uint32_t> values(bytes.size() / 4);
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * 4);
  return values;
}

bool inside(const PhysicalRect& inner, const PhysicalRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         std::int64_t{inner.x} + inner.width <= std::int64_t{outer.x} + outer.width &&
         std::int64_t{inner.y} + inner.height <= std::int64_t{outer.y} + outer.height;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto values = as_values(bytes);
  switch (data[0] % 5) {
    case 0: {
      const auto name = x11::wm_class_name(bytes);
      require(pemo::core::unicode::is_valid_utf8(name));
      break;
    }
    case 1: {
      const PhysicalRect client{100, 100, 200, 100};
      const auto frame = x11::framed_rect(client, values);
      require(frame == client || inside(client, frame));
      break;
    }
    case 2: {
      const PhysicalRect monitor{1280, 0, 1920, 1080};
      const std::uint32_t current = values.empty() ? 0 : values.front() % 8;
      require(inside(x11::work_area_on(monitor, values, current), monitor));
      break;
    }
    case 3:
      (void)x11::window_type(values, {1, 2, 3, 4, 5, 6});
      (void)x11::wm_hints_refuse_focus(values);
      break;
    default:
      (void)x11::opacity_alpha(values);
      break;
  }
  return 0;
}
