// The harness's stimuli for the companion loop: the pointer, a full-screen application in front,
// the window in front moving, the focused-input probe's answer, and the machine's clocks jumping
// (a sleep without ticks, the wall clock set another way).
#include <cmath>
#include <limits>

#include "core/json_read.hpp"
#include "core/json_record.hpp"
#include "harness/harness_session.hpp"

namespace pemo::harness {

namespace json = core::json;

namespace {

struct PointerArg {
  double x = 0.0;  // logical pixels
  double y = 0.0;
  bool left = false;
  bool right = false;
  bool alt = false;
  bool injected = false;  // sent by a program (XTest) rather than the user's hand
};
struct PlaceArg {
  std::int32_t x = 0;  // physical pixels
  std::int32_t y = 0;
};
struct BoxArg {
  double left = 0.0;  // logical pixels
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
};
struct ProbeReplyArg {
  std::optional<BoxArg> rect;
  std::optional<std::uint32_t> confidence;
  std::optional<std::string> text;
  bool input_found = true;
  bool secure_input = false;
  bool focus_in_popup = false;
  std::uint64_t delay_ms = 0;
};

const json::RecordFields<PointerArg>& describe(std::type_identity<PointerArg>) {
  using R = PointerArg;
  static const json::RecordFields<R> f{"Pointer",
                                       {json::field("x", &R::x), json::field("y", &R::y),
                                        json::defaulted("left", &R::left), json::defaulted("right", &R::right),
                                        json::defaulted("alt", &R::alt), json::defaulted("injected", &R::injected)}};
  return f;
}
const json::RecordFields<PlaceArg>& describe(std::type_identity<PlaceArg>) {
  static const json::RecordFields<PlaceArg> f{"Place",
                                              {json::field("x", &PlaceArg::x), json::field("y", &PlaceArg::y)}};
  return f;
}
const json::RecordFields<BoxArg>& describe(std::type_identity<BoxArg>) {
  using R = BoxArg;
  static const json::RecordFields<R> f{"Box",
                                       {json::field("left", &R::left), json::field("top", &R::top),
                                        json::field("right", &R::right), json::field("bottom", &R::bottom)}};
  return f;
}
const json::RecordFields<ProbeReplyArg>& describe(std::type_identity<ProbeReplyArg>) {
  using R = ProbeReplyArg;
  static const json::RecordFields<R> f{
      "ProbeReply",
      {json::field("rect", &R::rect), json::field("confidence", &R::confidence), json::field("text", &R::text),
       json::defaulted("inputFound", &R::input_found), json::defaulted("secureInput", &R::secure_input),
       json::defaulted("focusInPopup", &R::focus_in_popup), json::defaulted("delayMs", &R::delay_ms)}};
  return f;
}

// What the raw-input backend reports for the pointer going from `before` to `now`: one report
// with the motion and the button edges.
platform::MouseReport pointer_report(const platform::PointerNow& before, const platform::PointerNow& now,
                                     bool injected) {
  namespace flags = platform::mouse_flags;
  std::uint16_t edges = 0;
  if (now.left != before.left) edges |= now.left ? flags::kLeftDown : flags::kLeftUp;
  if (now.right != before.right) edges |= now.right ? flags::kRightDown : flags::kRightUp;
  return {edges, now.x - before.x, now.y - before.y,
          injected ? platform::InputOrigin::injected : platform::InputOrigin::physical};
}

std::expected<StandingReply, std::string> standing_reply(const json::Value& v) {
  if (v.is_null()) return StandingReply{};
  auto arg = json::read_value<ProbeReplyArg>(v);
  if (!arg) return std::unexpected(arg.error());
  if (arg->confidence && *arg->confidence > 100) return std::unexpected(std::string("confidence: 0 to 100"));
  StandingReply reply;
  auto& r = reply.result;
  if (arg->rect) {
    r.has_rect = true;
    r.left = arg->rect->left;
    r.top = arg->rect->top;
    r.right = arg->rect->right;
    r.bottom = arg->rect->bottom;
  }
  r.has_confidence = arg->confidence.has_value();
  r.confidence = static_cast<std::uint8_t>(arg->confidence.value_or(0));
  r.text = arg->text;
  r.input_found = arg->input_found;
  r.secure_input = arg->secure_input;
  r.focus_in_popup = arg->focus_in_popup;
  reply.delay_ms = arg->delay_ms;
  return reply;
}

platform::Monitor primary_monitor(const std::vector<platform::Monitor>& monitors) {
  for (const auto& m : monitors) {
    if (m.primary) return m;
  }
  return monitors.empty() ? platform::Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1.0, true} : monitors.front();
}

constexpr std::uint64_t kLongestJumpMs = 7ULL * 24 * 3600 * 1000;  // a week asleep

}  // namespace

void HarnessSession::start_simulated_desktop() {
  auto monitors = host_.monitors().value_or(std::vector<platform::Monitor>{});
  const auto centre = primary_monitor(monitors).geometry;
  desktop_.set_monitors(std::move(monitors));
  raw_input_.clipboard_watched.store(true);
  desktop_.set_pointer(platform::PointerNow{centre.x + static_cast<std::int32_t>(centre.width / 2),
                                            centre.y + static_cast<std::int32_t>(centre.height / 2), false, false});
}

double HarnessSession::pointer_scale(double x, double y) const {
  const auto monitors = desktop_.monitors();
  for (const auto& m : monitors) {
    const auto& g = m.geometry;
    const double scale = m.scale >= 1.0 ? m.scale : 1.0;
    const double left = g.x / scale;
    const double top = g.y / scale;
    if (x >= left && y >= top && x < left + g.width / scale && y < top + g.height / scale) return scale;
  }
  const double scale = primary_monitor(monitors).scale;
  return scale >= 1.0 ? scale : 1.0;
}

std::string HarnessSession::move_pointer(const json::Value& v) {
  auto p = json::read_value<PointerArg>(v);
  if (!p) return error_line("pointer: " + p.error());
  const double scale = pointer_scale(p->x, p->y);
  const double x = std::round(p->x * scale);
  const double y = std::round(p->y * scale);
  constexpr double kLimit = 1 << 24;
  if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > kLimit || std::abs(y) > kLimit) {
    return error_line("pointer: x and y must be finite and on a desktop");
  }
  const platform::PointerNow now{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), p->left, p->right};
  const auto before = desktop_.pointer().value_or(platform::PointerNow{now.x, now.y, false, false});
  desktop_.hold_modifier(p->alt);
  desktop_.set_pointer(now);
  // Without raw input the server reports nothing; the loop finds the change by polling.
  if (!options_.raw_input_fails) sensing::decode_mouse_report(raw_input_, pointer_report(before, now, p->injected));
  return desktop_answer("pointer", v);
}

std::string HarnessSession::set_fullscreen(const json::Value& v) {
  if (!v.is_boolean()) return error_line("fullscreen: expected true or false");
  const auto front = desktop_.front();
  auto window = front ? desktop_.foreign(*front) : std::nullopt;
  if (!window) return error_line("fullscreen: no window is in front");
  window->fullscreen = v.get<bool>();
  window->frame = pemo::doubles::SimForeignWindow{}.frame;
  if (window->fullscreen) window->frame = primary_monitor(desktop_.monitors()).geometry;
  desktop_.change(*front, *window);
  sensing::count_window_event(raw_input_, platform::DesktopChange::location_change, window->pid);
  return desktop_answer("fullscreen", json::Value{{"fullscreen", window->fullscreen}});
}

std::string HarnessSession::move_front_window(const json::Value& v) {
  auto place = json::read_value<PlaceArg>(v);
  if (!place) return error_line("tracked_window_moved: " + place.error());
  const auto front = desktop_.front();
  auto window = front ? desktop_.foreign(*front) : std::nullopt;
  if (!window) return error_line("tracked_window_moved: no window is in front");
  window->frame.x = place->x;
  window->frame.y = place->y;
  desktop_.change(*front, *window);
  sensing::count_window_event(raw_input_, platform::DesktopChange::location_change, window->pid);
  return desktop_answer("tracked_window_moved", json::Value{{"windowEvents", raw_input_.window_events.load()}});
}

void HarnessSession::register_loop_stimuli() {
  stimuli_["pointer"] = [this](const json::Value& v) { return move_pointer(v); };
  stimuli_["fullscreen"] = [this](const json::Value& v) { return set_fullscreen(v); };
  stimuli_["tracked_window_moved"] = [this](const json::Value& v) { return move_front_window(v); };
  stimuli_["probe_reply"] = [this](const json::Value& v) {
    auto reply = standing_reply(v);
    if (!reply) return error_line("probe_reply: " + reply.error());
    focus_probe_.set_reply(std::move(*reply));
    program_probe_->follow_accessibility(false);
    // The accessibility backend counts a focus change as a window event, as the real probe does.
    sensing::count_window_event(raw_input_, platform::DesktopChange::focus, std::nullopt);
    return desktop_answer("probe_reply", json::Value{{"requests", focus_probe_.requests()}});
  };
  stimuli_["probe_requests"] = [this](const json::Value&) {
    return desktop_answer("probe_requests", json::Value{{"requests", focus_probe_.requests()}});
  };
  // {"copy":N}: another application takes the clipboard N times, as the clipboard watcher counts it.
  stimuli_["copy"] = [this](const json::Value& v) {
    const auto count = json::read_u32(v);
    if (!count || *count > 10'000) return error_line("copy: expected a count from 0 to 10000");
    raw_input_.clipboard_changes.fetch_add(*count);
    return desktop_answer("copy", json::Value{{"clipboardChanges", raw_input_.clipboard_changes.load()}});
  };
  stimuli_["sleep_ms"] = [this](const json::Value& v) {
    const auto ms = json::read_u64(v);
    if (!ms || *ms > kLongestJumpMs) return error_line("sleep_ms: expected 0 to a week in milliseconds");
    runtime_->jump_ms(*ms);
    runtime_->wait_idle();
    return desktop_answer("sleep_ms", json::Value{{"ms", *ms}});
  };
  stimuli_["wall_clock_ms"] = [this](const json::Value& v) {
    const auto ms = json::read_i64(v);
    const auto wall = static_cast<std::int64_t>(clock_.wall_ms());
    if (!ms || *ms > static_cast<std::int64_t>(kLongestJumpMs) || *ms < -wall) {
      return error_line("wall_clock_ms: expected a jump of at most a week, not before 1970");
    }
    clock_.set_wall_ms(static_cast<std::uint64_t>(wall + *ms));
    return desktop_answer("wall_clock_ms", json::Value{{"ms", *ms}});
  };
}

}  // namespace pemo::harness
