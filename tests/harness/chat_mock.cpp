#include "harness/chat_mock.hpp"

#include <chrono>
#include <optional>
#include <utility>

#include "core/json_write.hpp"
#include "support/crumb_reply.hpp"
#include "support/utf16_cut_reply.hpp"

namespace pemo::harness {

namespace {

// How long a held reply waits for its release: far beyond what a scenario needs, short enough
// that a scenario which never releases it still ends.
constexpr std::chrono::seconds kHeldBound{10};

std::string event_stream(const std::vector<std::string>& pieces) {
  std::string body;
  for (const auto& piece : pieces) {
    core::json::Value delta{{"choices", core::json::Value::array({{{"delta", {{"content", piece}}}}})}};
    body += "data: " + core::json::to_compact(delta) + "\n\n";
  }
  return body + "data: [DONE]\n\n";
}

constexpr std::string_view kOriginName = "<chat>";

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

ChatMock::ChatMock() = default;

std::string ChatMock::resolved(std::string line) const { return replaced(std::move(line), kOriginName, origin()); }

std::string ChatMock::named(std::string line) const { return replaced(std::move(line), origin(), kOriginName); }

ChatMock::~ChatMock() { release(); }

void ChatMock::queue_stream(std::vector<std::string> pieces, bool held, std::uint32_t utf16_units) {
  test::ScriptedReply reply;
  reply.headers = {{"Content-Type", "text/event-stream"}};
  std::string text;
  for (const auto& piece : pieces) text += piece;
  auto body = std::make_shared<std::optional<std::string>>(
      utf16_units > 0 ? test::utf16_cut_event_stream(text, utf16_units) : event_stream(pieces));
  auto gate = held ? gate_ : nullptr;
  reply.generator = [body, gate]() -> std::optional<std::string> {
    if (gate) {
      std::unique_lock lock(gate->mutex);
      gate->opened.wait_for(lock, kHeldBound, [&] { return gate->open; });
    }
    return std::exchange(*body, std::nullopt);
  };
  server_.push(std::move(reply));
}

void ChatMock::queue_crumbs(std::uint32_t count) { server_.push(test::crumb_reply(count)); }

void ChatMock::queue_failure(std::uint16_t status, std::string body) {
  server_.push(test::ScriptedReply::text(status, "application/json", std::move(body)));
}

void ChatMock::release() {
  {
    std::lock_guard lock(gate_->mutex);
    gate_->open = true;
  }
  gate_->opened.notify_all();
  gate_ = std::make_shared<Gate>();
}

}  // namespace pemo::harness
