// The accessibility port over AT-SPI 2, spoken over D-Bus on a connection of the worker's own (GIO,
// no libatspi calls): libatspi keeps one connection per process, and GTK's accessibility bridge
// serves this program's own windows over it from the main thread. Everything runs on the
// accessibility worker's thread, with a GLib main context of its own: the focus is followed from
// the applications' "object:state-changed:focused" events (each change is counted as a window
// event), and found by a bounded search of the active frames when no event was seen yet. The
// program's own process is never asked: its windows are not where the user types.
#pragma once

#include <memory>

#include "platform/accessibility.hpp"
#include "platform/raw_input.hpp"

namespace pemo::platform::atspi {

class AtspiAccessibility final : public Accessibility {
 public:
  // Each focus change is handed to `raw_input` (which outlives this port).
  explicit AtspiAccessibility(RawInputSink& raw_input);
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

}  // namespace pemo::platform::atspi
