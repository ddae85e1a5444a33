// Accessibility: the elements other applications expose to assistive technology, as the
// focused-input probe reads them. An element answers what kind of control it is, its states, its
// strings, its screen rectangle, its parent, its text and caret, and takes a new text. The rules
// that pick the input box the user types in live in the core (sensing/element_evaluation,
// sensing/focused_input_probe); AT-SPI 2 serves this port on Linux and the simulated tree (sim/)
// in tests and the harness.
//
// Every call is made on one thread, the accessibility worker's: a backend may keep its connection
// and its event handling there.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.hpp"

namespace pemo::platform {

// The kinds of control the probe's rules tell apart.
enum class ElementKind : std::uint8_t { edit, combo_box, popup, text, document, group, pane, other };

// What the probe reads of one element, all at once.
struct ElementFacts {
  ElementKind kind = ElementKind::other;
  bool password = false;   // a password field, or a terminal: never typed into
  bool text_edit = false;  // its text can be edited in place
  bool has_value = false;  // it has a value (an edit or a combo box with text)
  bool has_text = false;   // it exposes text
  bool read_only = false;
  bool focusable = false;
  bool focused = false;
  bool offscreen = false;
  std::optional<PhysicalRect> rect;  // screen extents; none when unreadable
  std::uint32_t pid = 0;             // its application's process; 0 when unknown
  std::string aria_role;
  std::string class_name;
  std::string automation_id;
  bool operator==(const ElementFacts&) const = default;
};

class AccessibleElement {
 public:
  virtual ~AccessibleElement() = default;
  [[nodiscard]] virtual ElementFacts facts() const = 0;
  // The parent element, none at the top or when it cannot be read.
  [[nodiscard]] virtual std::unique_ptr<AccessibleElement> parent() const = 0;
  // Its value or text (at most `limit` characters), none when it has neither.
  [[nodiscard]] virtual std::optional<std::string> text(std::size_t limit) const = 0;
  // The box of the character at the caret, in screen pixels; none without a caret.
  [[nodiscard]] virtual std::optional<PhysicalRect> caret() const = 0;
  // Replaces its whole text; false when the element refuses.
  virtual bool write(std::string_view text) = 0;
};

class Accessibility {
 public:
  virtual ~Accessibility() = default;
  // Connects on the calling thread (the worker's); false when no accessibility service is there.
  virtual bool connect() = 0;
  // The worker is ending: lets go of what connect took on its thread.
  virtual void disconnect() = 0;
  // Asks applications to expose their elements (once is enough).
  virtual void wake() = 0;
  // Handles the service's pending events (focus changes) without waiting.
  virtual void serve_events() = 0;
  // The element with the keyboard focus, none when nothing has it or it cannot be found.
  [[nodiscard]] virtual std::unique_ptr<AccessibleElement> focused_element() = 0;
  // The deepest element of application `pid` at the screen point.
  [[nodiscard]] virtual std::unique_ptr<AccessibleElement> element_at_point(std::uint32_t pid, PhysicalPosition p) = 0;
  // The probe may climb from an element to its parents.
  [[nodiscard]] virtual bool can_climb() const = 0;
};

}  // namespace pemo::platform
