// The simulated accessibility tree: elements a test builds with their facts, parents, texts and
// carets, one of them focused. The element at a point is the deepest element of that process
// whose rectangle holds it. Writes are recorded and change the element's text unless it refuses.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessibility.hpp"

namespace pemo::doubles {

struct SimElementNode {
  platform::ElementFacts facts{};
  std::optional<std::size_t> parent{};  // index of the parent node
  std::optional<std::string> text{};
  std::optional<platform::PhysicalRect> caret{};
  bool refuses_write = false;
  // The application whose tree holds it, when that is not its own process (an embedded part).
  std::optional<std::uint32_t> held_by{};
};

struct SimWrite {
  std::size_t node = 0;
  std::string text;
  bool operator==(const SimWrite&) const = default;
};

class SimAccessibility final : public platform::Accessibility {
 public:
  bool connect() override;
  void disconnect() override {}
  void wake() override;
  void serve_events() override {}
  [[nodiscard]] std::unique_ptr<platform::AccessibleElement> focused_element() override;
  [[nodiscard]] std::unique_ptr<platform::AccessibleElement> element_at_point(std::uint32_t pid,
                                                                              platform::PhysicalPosition p) override;
  [[nodiscard]] bool can_climb() const override;

  // --- test controls ---
  std::size_t add(SimElementNode node);
  void change(std::size_t id, SimElementNode node);
  [[nodiscard]] SimElementNode node(std::size_t id) const;
  // Gives `id` the focus (none: nothing is focused); the focused flags follow.
  void focus(std::optional<std::size_t> id);
  void set_available(bool available);
  void set_can_climb(bool can);
  void clear();
  [[nodiscard]] std::vector<SimWrite> writes() const;
  [[nodiscard]] int wakes() const;

  // Used by the tree's element handles.
  [[nodiscard]] std::optional<std::size_t> parent_of(std::size_t id) const;
  bool write(std::size_t id, std::string_view text);

 private:
  [[nodiscard]] std::size_t depth(std::size_t id) const;

  mutable std::mutex mutex_;
  std::vector<SimElementNode> nodes_;
  std::optional<std::size_t> focused_;
  bool available_ = true;
  bool can_climb_ = true;
  int wakes_ = 0;
  std::vector<SimWrite> writes_;
};

}  // namespace pemo::doubles
