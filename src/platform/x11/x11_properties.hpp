// Readers of the X window properties the desktop queries use. Properties are written by other
// clients, so each reader takes whatever bytes came back and gives a neutral answer for any that
// do not fit (too short, too long, out of range).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/desktop.hpp"

namespace pemo::platform::x11 {

// The class part of WM_CLASS (instance NUL class NUL); the instance when no class follows; made
// valid UTF-8.
[[nodiscard]] std::string wm_class_name(std::string_view bytes);

// WM_HINTS says the window never wants the keyboard focus (InputHint set with input false).
[[nodiscard]] bool wm_hints_refuse_focus(std::span<const std::uint32_t> hints);

// The alpha of _NET_WM_WINDOW_OPACITY (0xffffffff is opaque), none when it is missing.
[[nodiscard]] std::optional<std::uint8_t> opacity_alpha(std::span<const std::uint32_t> values);

// The client rectangle grown by _NET_FRAME_EXTENTS (left, right, top, bottom); extents that are
// missing or larger than a screen could be are ignored.
[[nodiscard]] PhysicalRect framed_rect(PhysicalRect client, std::span<const std::uint32_t> extents);

// The atoms the window-type reader knows, by meaning.
struct WindowTypeAtoms {
  std::uint32_t desktop = 0;
  std::uint32_t dock = 0;
  std::uint32_t utility = 0;
  std::uint32_t tooltip = 0;
  std::uint32_t notification = 0;
  std::uint32_t normal = 0;
};
// The first type of _NET_WM_WINDOW_TYPE this reader knows; normal when none is given.
[[nodiscard]] WindowType window_type(std::span<const std::uint32_t> types, const WindowTypeAtoms& atoms);

// The work area of desktop `current` from _NET_WORKAREA (x, y, width, height per desktop) cut to
// `monitor`; the monitor itself when the property has nothing usable or misses it.
[[nodiscard]] PhysicalRect work_area_on(PhysicalRect monitor, std::span<const std::uint32_t> workarea,
                                        std::uint32_t current);

}  // namespace pemo::platform::x11
