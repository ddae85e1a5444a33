#include "doubles/sim_accessibility.hpp"

#include <algorithm>

namespace pemo::doubles {
namespace {

bool rect_holds(const platform::PhysicalRect& r, platform::PhysicalPosition p) {
  const std::int64_t right = std::int64_t{r.x} + r.width;
  const std::int64_t bottom = std::int64_t{r.y} + r.height;
  return p.x >= r.x && p.x < right && p.y >= r.y && p.y < bottom;
}

// A handle reads the tree at every call, so a test's later changes show through it.
class SimElement final : public platform::AccessibleElement {
 public:
  SimElement(SimAccessibility& tree, std::size_t id) : tree_(tree), id_(id) {}
  [[nodiscard]] platform::ElementFacts facts() const override { return tree_.node(id_).facts; }
  [[nodiscard]] std::unique_ptr<platform::AccessibleElement> parent() const override {
    const auto up = tree_.parent_of(id_);
    if (!up) return nullptr;
    return std::make_unique<SimElement>(tree_, *up);
  }
  [[nodiscard]] std::optional<std::string> text(std::size_t limit) const override {
    auto text = tree_.node(id_).text;
    if (text && text->size() > limit) text->resize(limit);
    return text;
  }
  [[nodiscard]] std::optional<platform::PhysicalRect> caret() const override { return tree_.node(id_).caret; }
  bool write(std::string_view text) override { return tree_.write(id_, text); }

 private:
  SimAccessibility& tree_;
  std::size_t id_;
};

}  // namespace

bool SimAccessibility::connect() {
  const std::lock_guard lock(mutex_);
  return available_;
}

void SimAccessibility::wake() {
  const std::lock_guard lock(mutex_);
  ++wakes_;
}

std::unique_ptr<platform::AccessibleElement> SimAccessibility::focused_element() {
  const std::lock_guard lock(mutex_);
  if (!available_ || !focused_) return nullptr;
  return std::make_unique<SimElement>(*this, *focused_);
}

std::unique_ptr<platform::AccessibleElement> SimAccessibility::element_at_point(std::uint32_t pid,
                                                                                platform::PhysicalPosition p) {
  const std::lock_guard lock(mutex_);
  if (!available_) return nullptr;
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const platform::ElementFacts& f = nodes_[i].facts;
    if (nodes_[i].held_by.value_or(f.pid) != pid || !f.rect || !rect_holds(*f.rect, p)) continue;
    if (!best || depth(i) >= depth(*best)) best = i;
  }
  if (!best) return nullptr;
  return std::make_unique<SimElement>(*this, *best);
}

bool SimAccessibility::can_climb() const {
  const std::lock_guard lock(mutex_);
  return can_climb_;
}

std::size_t SimAccessibility::add(SimElementNode node) {
  const std::lock_guard lock(mutex_);
  nodes_.push_back(std::move(node));
  return nodes_.size() - 1;
}

void SimAccessibility::change(std::size_t id, SimElementNode node) {
  const std::lock_guard lock(mutex_);
  if (id < nodes_.size()) nodes_[id] = std::move(node);
}

SimElementNode SimAccessibility::node(std::size_t id) const {
  const std::lock_guard lock(mutex_);
  return id < nodes_.size() ? nodes_[id] : SimElementNode{};
}

void SimAccessibility::focus(std::optional<std::size_t> id) {
  const std::lock_guard lock(mutex_);
  if (id && *id >= nodes_.size()) id.reset();
  for (std::size_t i = 0; i < nodes_.size(); ++i) nodes_[i].facts.focused = id && *id == i;
  focused_ = id;
}

void SimAccessibility::set_available(bool available) {
  const std::lock_guard lock(mutex_);
  available_ = available;
}

void SimAccessibility::set_can_climb(bool can) {
  const std::lock_guard lock(mutex_);
  can_climb_ = can;
}

void SimAccessibility::clear() {
  const std::lock_guard lock(mutex_);
  nodes_.clear();
  focused_.reset();
  writes_.clear();
}

std::vector<SimWrite> SimAccessibility::writes() const {
  const std::lock_guard lock(mutex_);
  return writes_;
}

int SimAccessibility::wakes() const {
  const std::lock_guard lock(mutex_);
  return wakes_;
}

std::optional<std::size_t> SimAccessibility::parent_of(std::size_t id) const {
  const std::lock_guard lock(mutex_);
  if (id >= nodes_.size()) return std::nullopt;
  const auto up = nodes_[id].parent;
  return up && *up < nodes_.size() ? up : std::nullopt;
}

bool SimAccessibility::write(std::size_t id, std::string_view text) {
  const std::lock_guard lock(mutex_);
  if (id >= nodes_.size() || nodes_[id].refuses_write) return false;
  nodes_[id].text = std::string(text);
  writes_.push_back({id, std::string(text)});
  return true;
}

std::size_t SimAccessibility::depth(std::size_t id) const {
  std::size_t d = 0;
  // A parent chain that loops is cut at the tree's size.
  for (auto up = nodes_[id].parent; up && *up < nodes_.size() && d < nodes_.size(); up = nodes_[*up].parent) ++d;
  return d;
}

}  // namespace pemo::doubles
