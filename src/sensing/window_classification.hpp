// Two classifiers that steer where the character may sit and what it may look through: terminals
// (no perching, and the in-place optimizer never types into them) and overlay windows that lie
// over a point but can be looked through.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pemo::sensing {

[[nodiscard]] bool is_terminal_app(std::string_view name);

// Extended window styles, in the layout the overlay rules are written for.
namespace window_ex_style {
inline constexpr std::uint32_t kTopmost = 0x00000008;
inline constexpr std::uint32_t kTransparent = 0x00000020;
inline constexpr std::uint32_t kToolWindow = 0x00000080;
inline constexpr std::uint32_t kLayered = 0x00080000;
inline constexpr std::uint32_t kNoActivate = 0x08000000;
}  // namespace window_ex_style

// One top-level window met at a point, as the caller gathered it.
struct WindowUnderPoint {
  std::optional<std::uint32_t> target_pid;  // the application being probed for, if any
  std::string process_name;
  std::string class_name;
  double width = 0.0;  // physical pixels
  double height = 0.0;
  double monitor_width = 0.0;
  double monitor_height = 0.0;
  std::uint32_t pid = 0;
  std::uint32_t own_pid = 0;
  std::uint32_t ex_style = 0;
  bool has_alpha = false;  // layered with a constant alpha
  std::uint8_t alpha = 0;
};

[[nodiscard]] bool is_ignorable_overlay(const WindowUnderPoint& w);

}  // namespace pemo::sensing
