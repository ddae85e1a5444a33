#include "sensing/element_evaluation.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/unicode.hpp"
#include "sensing/desktop_queries.hpp"
#include "sensing/marker_lists.hpp"
#include "sensing/ui_marker_tables.hpp"
#include "sensing/ui_markers.hpp"

namespace pemo::sensing {
namespace {

namespace unicode = core::unicode;
using platform::AccessibleElement;
using platform::ElementFacts;
using platform::ElementKind;
using platform::PhysicalRect;

constexpr std::size_t kTextLimit = 16384;
constexpr int kEditorContextAncestors = 7;
constexpr int kGrowthSteps = 3;
constexpr int kUnusableClimbLimit = 6;

// A rectangle by its edges, wide enough that no sum or difference of screen values overflows.
struct Box {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;
  [[nodiscard]] std::int64_t width() const { return right - left; }
  [[nodiscard]] std::int64_t height() const { return bottom - top; }
};

Box box_of(const PhysicalRect& r) { return {r.x, r.y, std::int64_t{r.x} + r.width, std::int64_t{r.y} + r.height}; }

std::optional<std::string_view> id_of(const ElementFacts& f) {
  if (f.automation_id.empty()) return std::nullopt;
  return f.automation_id;
}

std::vector<AncestorTokens> editor_ancestors(const AccessibleElement& element, bool can_climb) {
  std::vector<AncestorTokens> ancestors;
  if (!can_climb) return ancestors;
  auto node = element.parent();
  for (int i = 0; node && i < kEditorContextAncestors; ++i) {
    const ElementFacts f = node->facts();
    ancestors.push_back({class_tokens(f.class_name),
                         f.automation_id.empty() ? std::nullopt : std::optional<std::string>(f.automation_id)});
    node = node->parent();
  }
  return ancestors;
}

bool is_text_like(ElementKind kind) {
  return kind == ElementKind::text || kind == ElementKind::document || kind == ElementKind::group ||
         kind == ElementKind::pane;
}

// The evidence of a text-like element: an editable text, a text-box role, an editor's class name, or
// a focusable text area of plausible height that no page-region role names.
bool text_like_is_input(const ElementFacts& f, bool read_only, bool writable, std::string_view role,
                        std::string_view lower_class) {
  if (read_only) return false;
  if (f.text_edit || writable) return true;
  if (role == "searchbox" || role == "combobox" || role == "textbox") return true;
  if (contains_any(lower_class, ui_markers::kEditorMarkers)) return true;
  const bool focus_capable = f.focusable || f.focused;
  if (f.kind == ElementKind::text || !focus_capable || !f.has_text) return false;
  if (role == "main" || role == "region" || role == "article" || role == "document") return false;
  if (!f.rect || f.rect->height < 14) return false;
  return role.empty() || f.rect->height <= 680;
}

double scale_at(const std::vector<platform::Monitor>& monitors, const Box& b) {
  if (monitors.empty()) return 1.0;
  const auto mid = [](std::int64_t a, std::int64_t z) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(a + (z - a) / 2, INT32_MIN, INT32_MAX));
  };
  return monitor_info_at_point(monitors, {mid(b.left, b.right), mid(b.top, b.bottom)}).scale;
}

InputCandidate popup_candidate(CandidateOrigin origin) {
  InputCandidate c;
  c.focus_in_popup = true;
  c.popup = true;
  c.origin = origin;
  return c;
}

InputCandidate secure_candidate(bool has_focus, CandidateOrigin origin) {
  InputCandidate c;
  c.secure_input = true;
  c.secure_veto = true;
  c.has_focus = has_focus;
  c.origin = origin;
  return c;
}

bool is_unusable(const ElementFacts& f) { return !f.rect || f.rect->width <= 4 || f.rect->height < 5 || f.offscreen; }

bool box_fits(const Box& b) { return b.width() >= 44 && b.height() >= 14 && b.height() < 4321; }

// Grows the box over up to three parents that frame it closely (or that a name calls an input).
Box grown_box(const AccessibleElement& current, Box box, const EvaluationContext& ctx) {
  const std::int64_t ancestor_limit = std::max<std::int64_t>(ctx.window_height * 55 / 100, 320);
  const double layout_height = static_cast<double>(std::max<std::int64_t>(ctx.window_height, 400));
  auto node = current.parent();
  for (int step = 0; node && step < kGrowthSteps; ++step) {
    const ElementFacts pf = node->facts();
    if (is_popup_or_menu_element(pf) || !pf.rect) break;
    const Box parent = box_of(*pf.rect);
    const std::int64_t ph = parent.height();
    const std::int64_t pw = parent.width();
    if (ph > ancestor_limit || ph > 440 || pw < box.width() || ph < box.height()) break;
    const auto tokens = class_tokens(pf.class_name);
    if (is_layout_container(tokens, id_of(pf), static_cast<double>(ph), layout_height)) break;
    // A parent that does not enclose the box gives huge distances, as unsigned values.
    const auto dt = static_cast<std::uint64_t>(box.top - parent.top);
    const auto db = static_cast<std::uint64_t>(parent.bottom - box.bottom);
    const bool frames = dt <= 56 && db <= 96 && pw <= box.width() + 260;
    const bool named =
        contains_any(unicode::to_ascii_lower(pf.class_name), ui_markers::kNameHints) && ph <= box.height() + 140;
    if (frames || named) box = parent;
    node = node->parent();
  }
  return box;
}

InputCandidate finished_candidate(const AccessibleElement& start, const AccessibleElement& current, int depth,
                                  const Box& box, bool start_unusable, std::uint8_t start_evidence, bool start_focus,
                                  const EvaluationContext& ctx) {
  const ElementFacts cf = current.facts();
  const double scale = scale_at(ctx.monitors, box);
  InputCandidate c;
  c.has_rect = c.has_box = c.input_found = c.classified_input = true;
  c.left = c.box_left = static_cast<double>(box.left) / scale;
  c.top = c.box_top = static_cast<double>(box.top) / scale;
  c.right = c.box_right = static_cast<double>(box.right) / scale;
  c.bottom = c.box_bottom = static_cast<double>(box.bottom) / scale;
  if (ctx.want_text) {
    c.text = read_element_text(current);
    if (!c.text) c.text = read_element_text(start);
  }
  c.climbed_from_unusable = start_unusable && depth > 0;
  c.caret_evidence = start_evidence != 0 ? start_evidence : caret_evidence_level(current, ctx.caret_plausible);
  c.has_focus = start_focus || cf.focused;
  c.offscreen = cf.offscreen;
  c.has_text_edit = cf.text_edit;
  c.hint_given = ctx.hint.has_value();
  c.near_hint = near_hint(ctx.hint, c.left, c.top, c.right, c.bottom);
  c.container_width = ctx.container_width;
  c.container_height = ctx.container_height;
  c.origin = ctx.origin;
  return c;
}

}  // namespace

std::vector<std::string> class_tokens(std::string_view class_name) {
  std::vector<std::string> tokens;
  std::string piece;
  std::size_t pos = 0;
  while (pos < class_name.size()) {
    const std::size_t at = pos;
    if (unicode::is_white_space(unicode::decode_next(class_name, pos))) {
      if (!piece.empty()) tokens.push_back(std::move(piece));
      piece.clear();
    } else {
      piece.append(class_name.substr(at, pos - at));
    }
  }
  if (!piece.empty()) tokens.push_back(std::move(piece));
  return tokens;
}

bool is_popup_or_menu_element(const ElementFacts& facts) {
  if (facts.kind == ElementKind::popup) return true;
  const auto tokens = class_tokens(facts.class_name);
  return is_popover_role(facts.aria_role, std::nullopt, tokens, id_of(facts));
}

std::uint8_t caret_evidence_level(const AccessibleElement& element, bool caret_plausible) {
  const auto caret = element.caret();
  if (caret && caret->height >= 2) return 3;
  if (caret_plausible) return 2;
  return element.facts().has_text ? 1 : 0;
}

std::optional<std::string> read_element_text(const AccessibleElement& element) {
  auto text = element.text(kTextLimit);
  if (text && text->empty()) return std::nullopt;
  return text;
}

ElementClassification classify_uia_element(const AccessibleElement& element, bool can_climb) {
  const ElementFacts f = element.facts();
  if (f.password) return {false, true};
  const std::string role = unicode::to_ascii_lower(f.aria_role);
  const std::string lower_class = unicode::to_ascii_lower(f.class_name);
  const auto tokens = class_tokens(f.class_name);
  const bool read_only = f.has_value && f.read_only;
  const bool writable = f.has_value && !f.read_only;
  if (contains(lower_class, "monaco") || contains(lower_class, "native-edit-context")) {
    const auto ancestors = editor_ancestors(element, can_climb);
    if (!editor_context_allows_input(tokens, ancestors)) return {};
  }
  if (is_text_like(f.kind)) return {text_like_is_input(f, read_only, writable, role, lower_class), false};
  switch (f.kind) {
    case ElementKind::combo_box:
      return {combo_box_is_editable(f.text_edit || writable, (f.focusable || f.focused) && f.has_text, read_only,
                                    tokens, id_of(f)),
              false};
    case ElementKind::edit:
      return {!(read_only && !f.text_edit), false};
    default:
      return {};
  }
}

std::optional<InputCandidate> evaluate_uia_candidate(const AccessibleElement& element, const EvaluationContext& ctx) {
  const ElementFacts start = element.facts();
  if (is_popup_or_menu_element(start)) return popup_candidate(ctx.origin);
  const bool unusable = is_unusable(start);
  const int climb_limit = unusable ? kUnusableClimbLimit : ctx.climb_limit;
  const std::uint8_t start_evidence = caret_evidence_level(element, ctx.caret_plausible);
  const bool start_focus = start.focused;

  std::unique_ptr<platform::AccessibleElement> held;  // the ancestor being looked at, once climbed
  const AccessibleElement* current = &element;
  for (int depth = 0;; ++depth) {
    const ElementFacts f = depth == 0 ? start : current->facts();
    if (depth > 0 && is_popup_or_menu_element(f)) return std::nullopt;
    const ElementClassification kind = classify_uia_element(*current, ctx.can_climb);
    if (kind.password) {
      const bool focus_origin =
          ctx.origin == CandidateOrigin::focused_element || ctx.origin == CandidateOrigin::focus_window;
      return secure_candidate(start_focus || focus_origin, ctx.origin);
    }
    if (kind.input && f.rect && f.rect->width >= 36 && f.rect->height >= 14 && f.rect->height < 4321) {
      const Box own = box_of(*f.rect);
      if (!ctx.can_climb) {
        if (own.width() < 44) return std::nullopt;
        return finished_candidate(element, *current, depth, own, unusable, start_evidence, start_focus, ctx);
      }
      const Box box = own.height() <= 420 ? grown_box(*current, own, ctx) : own;
      if (box_fits(box)) {
        return finished_candidate(element, *current, depth, box, unusable, start_evidence, start_focus, ctx);
      }
    }
    if (!ctx.can_climb || depth == climb_limit) return std::nullopt;
    auto up = current->parent();
    if (!up) return std::nullopt;
    held = std::move(up);
    current = held.get();
  }
}

bool near_hint(const std::optional<Point>& hint, double left, double top, double right, double bottom) {
  if (!hint) return false;
  return left - 36 <= hint->x && hint->x <= right + 36 && top - 36 <= hint->y && hint->y <= bottom + 36;
}

}  // namespace pemo::sensing
