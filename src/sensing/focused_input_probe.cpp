#include "sensing/focused_input_probe.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "sensing/desktop_queries.hpp"
#include "sensing/element_evaluation.hpp"

namespace pemo::sensing {
namespace {

using platform::AccessibleElement;
using platform::PhysicalPosition;
using platform::PhysicalRect;

struct ProbeRun {
  platform::Accessibility& accessibility;
  const platform::Desktop& desktop;
  FocusProbeRequest request;
  bool injected_burst = false;  // the pointer is a tool's: left out of the search
  std::int32_t pid = 0;         // above 0: only this process
  PhysicalRect window{};        // the probed window, zero when unknown
  std::vector<platform::Monitor> monitors{};
  EvaluationContext context{};
  std::unique_ptr<AccessibleElement> focused{};
  std::optional<PhysicalRect> caret{};  // plausible caret of the focused element
  std::vector<InputCandidate> candidates{};
  bool popup_flag = false;
};

bool belongs(const platform::ElementFacts& f, std::int32_t pid) {
  return pid <= 0 || f.pid == 0 || f.pid == static_cast<std::uint32_t>(pid);
}

EvaluationContext context_for(ProbeRun& run, CandidateOrigin origin, int climb_limit) {
  EvaluationContext c = run.context;
  c.origin = origin;
  c.climb_limit = climb_limit;
  return c;
}

void start_values(ProbeRun& run) {
  const auto& r = run.request;
  std::uint64_t window = r.window;
  if (window == 0) {
    const auto front = run.desktop.foreground_window();
    if (front) window = front->id;
  }
  if (window != 0) {
    if (const auto facts = run.desktop.window_facts(window)) run.window = facts->frame;
  }
  run.monitors = run.desktop.monitors();
  const double s = run.monitors.empty() ? 1.0 : monitor_info_at_point(run.monitors, centre_of(run.window)).scale;
  auto& c = run.context;
  c.can_climb = run.accessibility.can_climb();
  c.window_height = std::max<std::int64_t>(run.window.height, 200);
  c.container_width = std::max(run.window.width / s, 200.0);
  c.container_height = std::max(run.window.height / s, 200.0);
  c.hint = r.hint;
  c.want_text = r.want_text;
  c.monitors = run.monitors;
  run.focused = run.accessibility.focused_element();
  if (run.focused && belongs(run.focused->facts(), run.pid)) {
    const auto caret = run.focused->caret();
    if (caret && caret->height >= 4 && caret->height <= 110) run.caret = caret;
  }
  c.caret_plausible = run.caret.has_value();
}

void source_focused_element(ProbeRun& run) {
  if (!run.focused || !belongs(run.focused->facts(), run.pid)) return;
  auto candidate = evaluate_uia_candidate(*run.focused, context_for(run, CandidateOrigin::focused_element, 3));
  run.popup_flag = candidate && candidate->focus_in_popup;
  if (candidate) run.candidates.push_back(std::move(*candidate));
}

struct PointRoot {
  std::uint32_t pid = 0;
  bool passed_foreign_overlay = false;
};

// The first window at the point that is not a look-through overlay, at most 96 windows down.
std::optional<PointRoot> root_at(const ProbeRun& run, PhysicalPosition p) {
  const MonitorInfo monitor = monitor_info_at_point(run.monitors, p);
  const std::uint32_t own = run.desktop.own_pid();
  PointRoot root;
  for (const std::uint64_t id : run.desktop.windows_from_top(kStackWalkLimit)) {
    const auto facts = run.desktop.window_facts(id);
    if (!facts || !facts->window.visible || facts->window.minimised || !rect_holds(facts->frame, p)) continue;
    const std::uint32_t wpid = facts->window.pid;
    const bool overlay_styled = ex_style_of(*facts) != 0;
    const bool target_own = run.pid > 0 && wpid == static_cast<std::uint32_t>(run.pid);
    std::string name;
    if (wpid != 0 && wpid != own && !target_own && overlay_styled) name = query_process_name(run.desktop, wpid);
    WindowUnderPoint under = window_under_point(*facts, monitor, std::move(name), own);
    if (run.pid > 0) under.target_pid = static_cast<std::uint32_t>(run.pid);
    if (!is_ignorable_overlay(under)) {
      root.pid = wpid;
      return root;
    }
    if (wpid != own && wpid != 0) root.passed_foreign_overlay = true;
  }
  return std::nullopt;
}

void point_search(ProbeRun& run, PhysicalPosition p, CandidateOrigin origin) {
  const auto root = root_at(run, p);
  if (!root) return;
  if (root->pid == run.desktop.own_pid()) return;
  if (run.pid > 0 && root->pid != static_cast<std::uint32_t>(run.pid)) return;
  auto element = run.accessibility.element_at_point(root->pid, p);
  if (element && root->passed_foreign_overlay && element->facts().pid != root->pid) element.reset();
  if (!element) return;
  auto candidate = evaluate_uia_candidate(*element, context_for(run, origin, 4));
  if (!candidate) return;
  if (origin == CandidateOrigin::cursor_point) {
    if (candidate->has_focus || candidate->secure_input) run.candidates.push_back(std::move(*candidate));
    return;
  }
  run.candidates.push_back(std::move(*candidate));
  run.popup_flag = false;
}

void source_cursor(ProbeRun& run) {
  if (run.injected_burst) return;
  const auto pointer = run.desktop.pointer();
  if (!pointer) return;
  const auto& w = run.window;
  const bool inside = pointer->x >= w.x && pointer->x <= std::int64_t{w.x} + w.width && pointer->y >= w.y &&
                      pointer->y <= std::int64_t{w.y} + w.height;
  if (inside) point_search(run, {pointer->x, pointer->y}, CandidateOrigin::cursor_point);
}

// The focused element's extents stand for the caret's window: a wide, low-enough element is the box
// itself; otherwise a box is drawn around the caret inside the probed window.
std::optional<std::array<std::int64_t, 4>> caret_box(const ProbeRun& run) {
  const PhysicalRect& caret = *run.caret;
  const auto extents = run.focused->facts().rect;
  if (extents && extents->width >= 64 && extents->height <= 360) {
    if (extents->height < 16) return std::nullopt;
    return std::array<std::int64_t, 4>{extents->x, extents->y, std::int64_t{extents->x} + extents->width,
                                       std::int64_t{extents->y} + extents->height};
  }
  const auto& w = run.window;
  const std::int64_t wl = w.x;
  const std::int64_t wt = w.y;
  const std::int64_t wr = wl + w.width;
  const std::int64_t wb = wt + w.height;
  const std::int64_t fw = std::max<std::int64_t>(w.width, 160);
  const std::int64_t cl = caret.x;
  const std::int64_t ct = caret.y;
  const std::int64_t left = std::max(cl - std::clamp<std::int64_t>(fw / 5, 64, 180), wl + 12);
  const std::int64_t right = std::min(cl + caret.width + std::clamp<std::int64_t>(fw / 4, 96, 240), wr - 12);
  const std::int64_t top = std::max(ct - 12, wt + 24);
  const std::int64_t bottom = std::min(ct + caret.height + 12, wb - 8);
  if (right - left < 64 || bottom - top <= 15) return std::nullopt;
  return std::array<std::int64_t, 4>{left, top, right, bottom};
}

void source_caret(ProbeRun& run) {
  if (run.request.want_text || !run.caret) return;
  const auto box = caret_box(run);
  if (!box) return;
  const auto [l, t, r, b] = *box;
  const PhysicalPosition mid{static_cast<std::int32_t>(l + (r - l) / 2), static_cast<std::int32_t>(t + (b - t) / 2)};
  const double s = run.monitors.empty() ? 1.0 : monitor_info_at_point(run.monitors, mid).scale;
  InputCandidate c;
  c.has_rect = c.has_box = c.has_focus = c.classified_input = c.input_found = true;
  c.left = c.box_left = static_cast<double>(l) / s;
  c.top = c.box_top = static_cast<double>(t) / s;
  c.right = c.box_right = static_cast<double>(r) / s;
  c.bottom = c.box_bottom = static_cast<double>(b) / s;
  c.caret_evidence = 2;
  c.hint_given = run.request.hint.has_value();
  c.near_hint = near_hint(run.request.hint, c.left, c.top, c.right, c.bottom);
  c.container_width = run.context.container_width;
  c.container_height = run.context.container_height;
  c.origin = CandidateOrigin::caret;
  run.candidates.push_back(std::move(c));
}

FocusProbeResult result_of(ProbeRun& run) {
  const CandidateRanking ranking = rank_input_candidates(std::move(run.candidates));
  FocusProbeResult result;
  if (ranking.kind == RankingKind::veto) {
    result.has_confidence = true;
    result.secure_input = true;
  } else if (ranking.kind == RankingKind::chosen && ranking.chosen) {
    const InputCandidate& c = *ranking.chosen;
    result.has_rect = true;
    result.left = c.left;
    result.top = c.top;
    result.right = c.right;
    result.bottom = c.bottom;
    result.text = c.text;
    result.has_confidence = true;
    result.confidence = ranking.score;
    result.input_found = true;
  } else if (run.popup_flag) {
    result.has_confidence = true;
    result.focus_in_popup = true;
  }
  return result;
}

}  // namespace

FocusProbeResult probe_focused_input(platform::Accessibility& accessibility, const platform::Desktop& desktop,
                                     const FocusProbeRequest& request, bool injected_burst) {
  ProbeRun run{accessibility, desktop, request, injected_burst};
  run.pid = static_cast<std::int32_t>(request.pid);
  start_values(run);
  source_focused_element(run);
  // There is no focus window apart from the focused element here: the point sources follow.
  if (request.hint) {
    const auto p = logical_to_physical_point(run.monitors, request.hint->x, request.hint->y);
    point_search(run, p, CandidateOrigin::hint_point);
  } else if (!request.want_text) {
    source_cursor(run);
  }
  source_caret(run);
  return result_of(run);
}

bool set_focused_element_value(platform::Accessibility& accessibility, std::uint32_t pid, std::string_view text) {
  const auto element = accessibility.focused_element();
  if (!element) return false;
  const platform::ElementFacts f = element->facts();
  if (!belongs(f, static_cast<std::int32_t>(pid))) return false;
  const ElementClassification kind = classify_uia_element(*element, false);
  if (!kind.input || kind.password) return false;
  if (!f.has_value || f.read_only) return false;
  return element->write(text);
}

}  // namespace pemo::sensing
