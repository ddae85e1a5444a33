#include "shell/windows/native_window_style.hpp"

namespace pemo::shell::windows {

std::uint32_t native_extended_style(std::uint32_t current, bool pet) {
  using namespace platform::window_style;
  const std::uint32_t framed = kDlgModalFrame | kToolWindow | kWindowEdge | kClientEdge | kStaticEdge | kAppWindow;
  std::uint32_t next = current & ~framed;
  if (!pet) return next | kToolWindow;
  if ((current & kTransparent) == 0)
    next &= ~kLayered;
  else
    next |= kLayered;
  return next | kNoActivate | kToolWindow;
}

platform::Status apply_native_window_style(state::App& app, std::string_view label, bool pet) {
  const auto style = app.host.extended_style(label);
  if (!style) return std::unexpected(style.error());
  const auto wanted = native_extended_style(*style, pet);
  if (wanted == *style) return {};
  return app.host.set_extended_style(label, wanted);
}

}  // namespace pemo::shell::windows
