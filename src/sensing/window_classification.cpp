#include "sensing/window_classification.hpp"

#include <algorithm>
#include <span>

#include "core/unicode.hpp"
#include "sensing/marker_lists.hpp"
#include "sensing/window_markers.hpp"

namespace pemo::sensing {

namespace {

namespace markers = window_markers;
namespace unicode = core::unicode;

constexpr std::uint8_t kFaintAlpha = 29;
constexpr std::uint8_t kOpaqueEnoughAlpha = 245;
constexpr double kSmallAidMax = 160.0;
constexpr double kVeilShare = 0.85;

[[nodiscard]] bool has_all(std::uint32_t style, std::uint32_t bits) { return (style & bits) == bits; }
[[nodiscard]] bool has_any(std::uint32_t style, std::uint32_t bits) { return (style & bits) != 0; }

[[nodiscard]] bool named_as_overlay(std::string_view process, std::string_view klass) {
  if (!process.empty() &&
      (contains_any(process, markers::kOverlayProcessMarkers) || equals_any(process, markers::kOverlayProcessNames))) {
    return true;
  }
  return !klass.empty() && contains_any(klass, markers::kOverlayClassMarkers);
}

[[nodiscard]] bool floating_aid_or_veil(const WindowUnderPoint& w) {
  if (w.width > 0.0 && w.width <= kSmallAidMax && w.height > 0.0 && w.height <= kSmallAidMax) return true;
  if (w.monitor_width > 0.0 && w.monitor_height > 0.0 && w.width >= kVeilShare * w.monitor_width &&
      w.height >= kVeilShare * w.monitor_height) {
    return true;
  }
  return w.has_alpha && w.alpha < kOpaqueEnoughAlpha;
}

}  // namespace

bool is_terminal_app(std::string_view name) {
  const std::string lower = unicode::to_lower(unicode::trim(name));
  if (lower.empty()) return false;
  return contains_any(lower, markers::kTerminalMarkers) || contains_any(lower, markers::kLinuxTerminalMarkers) ||
         equals_any(lower, markers::kLinuxTerminalNames);
}

bool is_ignorable_overlay(const WindowUnderPoint& w) {
  namespace ex = window_ex_style;
  if (w.own_pid != 0 && w.pid == w.own_pid) return false;
  const bool click_through = has_all(w.ex_style, ex::kLayered | ex::kTransparent);
  const bool faint = w.has_alpha && w.alpha < kFaintAlpha;
  if (w.target_pid && *w.target_pid != 0 && *w.target_pid == w.pid) return click_through || faint;
  if (click_through || faint) return true;

  const std::string process = unicode::to_ascii_lower(unicode::trim(w.process_name));
  const std::string_view class_trimmed = unicode::trim(w.class_name);
  const std::string klass = unicode::to_ascii_lower(class_trimmed);
  if (named_as_overlay(process, klass)) return true;
  if (equals_any(process, markers::kNeverIgnorableProcessNames)) return false;
  if (equals_any(class_trimmed, markers::kNeverIgnorableClasses)) return false;

  if (has_all(w.ex_style, ex::kLayered | ex::kTopmost) && has_any(w.ex_style, ex::kNoActivate | ex::kToolWindow)) {
    return floating_aid_or_veil(w);
  }
  return false;
}

}  // namespace pemo::sensing
