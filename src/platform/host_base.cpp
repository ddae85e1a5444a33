#include "platform/host_base.hpp"

#include <atomic>
#include <memory>
#include <utility>

#include "core/json_parse.hpp"
#include "core/json_write.hpp"

namespace pemo::platform {

std::string window_not_found_text(std::string_view label) { return "window not found: " + std::string(label); }

std::string command_not_found_text(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

std::string page_emit_refused_text(std::string_view event) {
  return "a page may emit only " + std::string(kPageBusEvent) + ", not " + std::string(event);
}

bool valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

namespace {

// A wait on the main thread lasts until the loop runs its closure or ends.
constexpr std::chrono::milliseconds kNoLimit = std::chrono::hours(24 * 365);

}  // namespace

HostBase::HostBase(FrameworkCommandCheck check_framework_command, MainQueue::Wake wake_main_loop)
    : check_framework_command_(std::move(check_framework_command)),
      main_queue_(std::move(wake_main_loop)),
      main_wait_limit_ms_(kNoLimit.count()) {}

Status HostBase::call_on_main(const std::function<void()>& fn) { return main_queue_.call(fn, main_wait_limit()); }

void HostBase::post_to_main(std::function<void()> fn) { (void)main_queue_.post(std::move(fn)); }

void HostBase::set_handlers(HostHandlers handlers) {
  const std::lock_guard lock(handlers_mutex_);
  handlers_ = std::move(handlers);
}

HostHandlers HostBase::handlers() const {
  const std::lock_guard lock(handlers_mutex_);
  return handlers_;
}

Status HostBase::emit(std::string_view event, const std::string& payload_json) {
  return emit_drawn(event, [payload_json] { return payload_json; });
}

Status HostBase::emit_drawn(std::string_view event, std::function<std::string()> draw) {
  post_to_main([this, event = std::string(event), draw = std::move(draw)] { emit_to_pages(event, draw()); });
  return {};
}

void HostBase::route_page_call(const PageCall& call, const Responder& respond) {
  if (call.command.starts_with("plugin:")) {
    framework_command(call, respond);
    return;
  }
  // A page gets one answer per call: a handler that answers and still reports the name as
  // unknown does not make the host answer again.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  const Responder once = [answered, respond](PageAnswer answer) {
    if (!answered->exchange(true)) respond(std::move(answer));
  };
  const CommandHandler command = handlers().command;
  if (!command || !command(call, once)) once(std::unexpected(command_not_found_text(call.command)));
}

void HostBase::count_listener(const std::string& label, const std::string& event, int change) {
  std::lock_guard lock(listeners_mutex_);
  auto& counts = listeners_[label];
  const int held = counts[event] + change;
  if (held > 0)
    counts[event] = held;
  else
    counts.erase(event);
}

bool HostBase::page_listens(std::string_view label, std::string_view event) const {
  std::lock_guard lock(listeners_mutex_);
  const auto page = listeners_.find(label);
  return page != listeners_.end() && page->second.find(event) != page->second.end();
}

// The framework's own commands that the pages use, after the access check.
void HostBase::framework_command(const PageCall& call, const Responder& respond) {
  const std::string& key = call.command;
  const std::string& label = call.window_label;
  if (check_framework_command_) {
    if (auto allowed = check_framework_command_(key, label); !allowed) {
      respond(std::unexpected(allowed.error()));
      return;
    }
  }
  auto args = core::json::parse(call.args_json.value_or("{}"));
  if (!args || !args->is_object()) {
    respond(std::unexpected("invalid args for command " + key + ": expected an object"));
    return;
  }
  if (key == "plugin:event|listen" || key == "plugin:event|unlisten" || key == "plugin:event|emit") {
    const auto event = args->find("event");
    if (event == args->end() || !event->is_string() || !valid_event_name(event->get<std::string>())) {
      respond(std::unexpected(std::string(kInvalidEventName)));
      return;
    }
    if (key == "plugin:event|listen") count_listener(label, event->get<std::string>(), 1);
    if (key == "plugin:event|unlisten") count_listener(label, event->get<std::string>(), -1);
    if (key == "plugin:event|emit") {
      // Back-end events carry the back end's word (an agent's status, the optimizer's state); a
      // page that could send them could speak for it in every window.
      if (event->get<std::string>() != kPageBusEvent) {
        respond(std::unexpected(page_emit_refused_text(event->get<std::string>())));
        return;
      }
      const auto payload = args->find("payload");
      emit_to_pages(event->get<std::string>(),
                    payload == args->end() ? std::string("null") : core::json::to_compact(*payload));
    }
    respond(std::string("null"));
  } else if (key == "plugin:window|hide") {
    const Status hidden = hide(label);
    respond(hidden ? PageAnswer(std::string("null")) : PageAnswer(std::unexpected(hidden.error())));
  } else if (key == "plugin:window|start_dragging") {
    const Status dragging = start_dragging(label);
    respond(dragging ? PageAnswer(std::string("null")) : PageAnswer(std::unexpected(dragging.error())));
  } else if (key == "plugin:window|outer_position") {
    const auto p = outer_position(label);
    if (!p) {
      respond(std::unexpected(p.error()));
      return;
    }
    respond(core::json::Writer().begin_object().key("x").i64(p->x).key("y").i64(p->y).end_object().take());
  } else {
    respond(std::unexpected(command_not_found_text(key)));
  }
}

}  // namespace pemo::platform
