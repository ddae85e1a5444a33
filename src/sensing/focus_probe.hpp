// The seam to the focused-input probe: ask which input box has the keyboard focus in a window,
// and wait a bounded time for the answer. A late answer is the empty one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sensing/perch_state.hpp"

namespace pemo::sensing {

struct FocusProbeResult {
  bool has_rect = false;
  double left = 0.0;  // logical pixels
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
  std::optional<std::string> text;  // only when asked for
  bool has_confidence = false;
  std::uint8_t confidence = 0;  // 0..100
  bool input_found = false;
  bool secure_input = false;
  bool focus_in_popup = false;
  bool operator==(const FocusProbeResult&) const = default;
};

struct FocusProbeRequest {
  std::uint32_t pid = 0;
  std::uint64_t window = 0;
  std::optional<Point> hint;
  bool want_text = false;
  std::uint64_t wait_ms = 0;
};

class FocusProbe {
 public:
  virtual ~FocusProbe() = default;
  // The answer, or the empty result when none arrived within the wait.
  [[nodiscard]] FocusProbeResult request_focus_probe(const FocusProbeRequest& request);
  // Writes `text` into the focused input of `pid` (any process when 0); true only when that was
  // done within `wait_ms`. A probe without a desktop writes nothing.
  [[nodiscard]] virtual bool set_focused_value(std::uint32_t, std::string_view, std::uint64_t) { return false; }
  // Asks the desktop to have applications expose their elements (a browser builds its tree only
  // then), for the application `pid` that came to the front; answers nothing and never waits.
  virtual void wake_accessibility(std::uint32_t /*pid*/) {}
  // Asks the desktop once, at start, to have every application started from then on expose its
  // elements, before any of them comes to the front; answers nothing and never waits.
  virtual void wake_desktop_accessibility() {}
  // Told by the companion loop whenever a burst of injected presses starts or ends: while one runs,
  // the pointer is a tool's, not the user's, and the probe leaves it out of its search.
  virtual void note_injected_burst(bool /*running*/) {}

 protected:
  [[nodiscard]] virtual FocusProbeResult answer(const FocusProbeRequest& request) = 0;
};

// A desktop without a focus probe: every answer is empty.
class NoFocusProbe final : public FocusProbe {
 protected:
  [[nodiscard]] FocusProbeResult answer(const FocusProbeRequest&) override { return {}; }
};

// The answer with a box that is not finite taken out: nothing downstream sees such a box.
[[nodiscard]] FocusProbeResult without_unusable_box(FocusProbeResult result);

}  // namespace pemo::sensing
