#include "prompt/chat_client.hpp"

#include "core/json_write.hpp"
#include "core/unicode.hpp"

namespace pemo::prompt {
namespace {

constexpr std::string_view kChatPath = "/chat/completions";
constexpr double kTemperature = 0.35;

void write_message(core::json::Writer& w, std::string_view content, std::string_view role) {
  w.begin_object().key("content").string(content).key("role").string(role).end_object();
}

}  // namespace

std::string chat_completions_endpoint(std::string_view base_url, std::string_view builtin_base) {
  auto base = core::unicode::trim(base_url);
  while (base.ends_with('/')) base.remove_suffix(1);
  if (base.empty()) return std::string(builtin_base) + std::string(kChatPath);
  if (base.ends_with(kChatPath)) return std::string(base);
  return std::string(base) + std::string(kChatPath);
}

std::string optimize_request_body(std::string_view model, std::string_view system_prompt,
                                  std::string_view user_message) {
  core::json::Writer w;
  w.begin_object().key("messages").begin_array();
  write_message(w, system_prompt, "system");
  write_message(w, user_message, "user");
  w.end_array().key("model").string(model).key("stream").boolean(true).key("temperature").f64(kTemperature);
  return w.end_object().take();
}

std::string connection_test_request_body(std::string_view model) {
  core::json::Writer w;
  w.begin_object().key("max_tokens").u64(1).key("messages").begin_array();
  write_message(w, "ping", "user");
  w.end_array().key("model").string(model).key("stream").boolean(false);
  return w.end_object().take();
}

net::Request chat_request(std::string endpoint, std::string_view key, std::string body) {
  return net::Request{
      .method = "POST",
      .url = std::move(endpoint),
      .headers = {{"Authorization", "Bearer " + std::string(key)}, {"Content-Type", "application/json"}},
      .body = std::move(body),
  };
}

}  // namespace pemo::prompt
