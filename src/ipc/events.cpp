#include "ipc/events.hpp"

#include <algorithm>

#include "core/json_write.hpp"

namespace pemo::ipc::event {

bool is_valid_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
}

void emit(platform::Host& host, std::string_view name, const std::string& payload_json) {
  if (!is_valid_name(name)) return;
  (void)host.emit(name, payload_json);
}

void emit_bool(platform::Host& host, std::string_view name, bool value) { emit(host, name, value ? "true" : "false"); }

void emit_text(platform::Host& host, std::string_view name, std::string_view text) {
  emit(host, name, core::json::Writer().string(text).take());
}

}  // namespace pemo::ipc::event
