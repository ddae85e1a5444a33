#include "platform/x11/x11_properties.hpp"

#include <algorithm>
#include <limits>

#include "core/unicode.hpp"

namespace pemo::platform::x11 {

namespace {

// X coordinates are 16-bit; a frame wider than this is not a frame.
constexpr std::uint32_t kLargestExtent = 0x7FFF;
constexpr std::uint32_t kInputHint = 1;

std::int32_t saturate(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t saturate_size(std::int64_t v) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::string wm_class_name(std::string_view bytes) {
  const auto end_of_instance = bytes.find('\0');
  std::string_view name = bytes.substr(0, end_of_instance);
  if (end_of_instance != std::string_view::npos) {
    std::string_view rest = bytes.substr(end_of_instance + 1);
    rest = rest.substr(0, rest.find('\0'));
    if (!rest.empty()) name = rest;
  }
  return core::unicode::to_valid_utf8(name);
}

bool wm_hints_refuse_focus(std::span<const std::uint32_t> hints) {
  return hints.size() >= 2 && (hints[0] & kInputHint) != 0 && hints[1] == 0;
}

std::optional<std::uint8_t> opacity_alpha(std::span<const std::uint32_t> values) {
  if (values.empty()) return std::nullopt;
  return static_cast<std::uint8_t>(values[0] >> 24);
}

PhysicalRect framed_rect(PhysicalRect client, std::span<const std::uint32_t> extents) {
  if (extents.size() < 4 || std::ranges::any_of(extents.first(4), [](std::uint32_t e) { return e > kLargestExtent; }))
    return client;
  const std::int64_t left = extents[0];
  const std::int64_t right = extents[1];
  const std::int64_t top = extents[2];
  const std::int64_t bottom = extents[3];
  return {saturate(client.x - left), saturate(client.y - top), saturate_size(client.width + left + right),
          saturate_size(client.height + top + bottom)};
}

WindowType window_type(std::span<const std::uint32_t> types, const WindowTypeAtoms& atoms) {
  for (const std::uint32_t t : types) {
    if (t == 0) continue;
    if (t == atoms.desktop) return WindowType::desktop;
    if (t == atoms.dock) return WindowType::dock;
    if (t == atoms.utility) return WindowType::utility;
    if (t == atoms.tooltip) return WindowType::tooltip;
    if (t == atoms.notification) return WindowType::notification;
    if (t == atoms.normal) return WindowType::normal;
  }
  return types.empty() ? WindowType::normal : WindowType::other;
}

PhysicalRect work_area_on(PhysicalRect monitor, std::span<const std::uint32_t> workarea, std::uint32_t current) {
  const std::size_t at = std::size_t{current} * 4;
  if (current >= workarea.size() / 4) return monitor;
  const auto as_coordinate = [](std::uint32_t v) { return std::int64_t{static_cast<std::int32_t>(v)}; };
  const std::int64_t left = std::max<std::int64_t>(monitor.x, as_coordinate(workarea[at]));
  const std::int64_t top = std::max<std::int64_t>(monitor.y, as_coordinate(workarea[at + 1]));
  const std::int64_t right =
      std::min<std::int64_t>(std::int64_t{monitor.x} + monitor.width, as_coordinate(workarea[at]) + workarea[at + 2]);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{monitor.y} + monitor.height,
                                                     as_coordinate(workarea[at + 1]) + workarea[at + 3]);
  if (right <= left || bottom <= top) return monitor;
  return {saturate(left), saturate(top), saturate_size(right - left), saturate_size(bottom - top)};
}

}  // namespace pemo::platform::x11
