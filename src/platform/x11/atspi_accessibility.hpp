// The accessibility port over AT-SPI 2 (libatspi). Everything runs on the accessibility worker's
// thread, on a GLib main context of its own: the focus is followed from the service's
// "object:state-changed:focused" events (each change is counted as a window event), and found by
// a bounded search of the active frames when no event was seen yet. The program's own process is
// never asked: its elements would be served by the thread that is asking.
#pragma once

#include <memory>

#include "platform/accessibility.hpp"

namespace pemo::platform::x11 {

class AtspiAccessibility final : public Accessibility {
 public:
  AtspiAccessibility();
  ~AtspiAccessibility() override;
  AtspiAccessibility(const AtspiAccessibility&) = delete;
  AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

  bool connect() override;
  void disconnect() override;
  void wake() override;
  void serve_events() override;
  [[nodiscard]] std::unique_ptr<AccessibleElement> focused_element() override;
  [[nodiscard]] std::unique_ptr<AccessibleElement> element_at_point(std::uint32_t pid, PhysicalPosition p) override;
  [[nodiscard]] bool can_climb() const override { return true; }

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace pemo::platform::x11
