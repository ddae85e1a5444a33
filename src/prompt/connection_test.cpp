#include "prompt/connection_test.hpp"

#include <optional>

#include "core/unicode.hpp"
#include "prompt/model_service_texts.hpp"
#include "prompt/reply_content.hpp"
#include "prompt/reply_text_decoding.hpp"
#include "prompt/sse_reader.hpp"

namespace pemo::prompt {

namespace json = core::json;

namespace {

[[nodiscard]] std::string connected_message(std::uint64_t latency_ms, bool english) {
  return std::string(service_text(ServiceText::test_connected_open, english)) + std::to_string(latency_ms) +
         std::string(service_text(ServiceText::test_connected_close, english));
}

[[nodiscard]] std::string send_failure(const net::Error& error, bool english) {
  if (error.kind == net::ErrorKind::timed_out) return std::string(service_text(ServiceText::test_timeout, english));
  return std::string(service_text(ServiceText::test_connect_failed, english)) + send_failure_detail(error, english);
}

[[nodiscard]] bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

// A 2xx reply that carries the service's `error` object (some services fail with status 200): the
// text its failure is worded from, as the optimize run reads it: the whole JSON body, or the data
// line that carried the object.
[[nodiscard]] std::optional<std::string> service_error_in(std::string_view body) {
  if (read_whole_reply(body).error) return decode_body_text(body);
  SseReader stream;
  const ContentPieceHandler ignore = [](std::string_view) {};
  // A line past the reader's cap ends the reading; what it read before still counts.
  (void)stream.feed(body, ignore);
  stream.finish(ignore);
  return stream.service_error();
}

// What a 2xx reply says once its body has been read.
[[nodiscard]] std::expected<void, std::string> read_success_body(const std::expected<void, net::Error>& sent,
                                                                 const net::CappedBody& body, std::uint16_t status,
                                                                 bool english) {
  if (!sent) return std::unexpected(send_failure(sent.error(), english));
  if (body.overflowed()) return std::unexpected(net::body_too_large_description(net::kMaxBodyBytes));
  if (const auto error = service_error_in(body.text())) {
    return std::unexpected(describe_api_error(status, *error, english));
  }
  return {};
}

}  // namespace

const json::RecordFields<ConnectionTestResult>& describe(std::type_identity<ConnectionTestResult>) {
  static const json::RecordFields<ConnectionTestResult> fields{
      "ConnectionTestResult",
      {json::field("ok", &ConnectionTestResult::ok), json::field("latencyMs", &ConnectionTestResult::latencyMs),
       json::field("message", &ConnectionTestResult::message)}};
  return fields;
}

std::expected<ConnectionTestResult, std::string> test_llm_connection(const ConnectionTestRequest& req,
                                                                     const ChatClientOptions& options) {
  const bool english = req.uiLocale == "en";
  const auto key = core::unicode::trim(req.apiKey);
  if (key.empty()) return std::unexpected(std::string(service_text(ServiceText::test_key_missing, english)));
  const auto endpoint = chat_completions_endpoint(req.apiBaseUrl, options.builtin_base_url);
  const auto model = core::unicode::trim(req.modelName);
  if (model.empty()) return std::unexpected(std::string(service_text(ServiceText::test_model_missing, english)));
  const core::Clock& clock = options.clock;
  auto client = net::Client::create(
      {.timeouts = options.connection_test_timeouts, .proxy = options.proxy, .ca_bundle_file = options.ca_bundle_file},
      clock);
  if (!client) return std::unexpected(client.error().description);

  const std::uint64_t start_ns = clock.monotonic_ns();
  std::uint16_t status = 0;
  std::uint64_t latency_ms = 0;
  // Read whatever the status: a 2xx reply may still carry the service's error.
  net::CappedBody body(net::kMaxBodyBytes);
  const auto sent = client->send(
      chat_request(endpoint, key, connection_test_request_body(model)),
      [&](const net::ResponseHead& head) {
        status = head.status;
        latency_ms = (clock.monotonic_ns() - start_ns) / 1'000'000U;
      },
      [&](std::string_view chunk) { return body.add(chunk); }, options.stop);
  if (!sent && !sent.error().head_received) return std::unexpected(send_failure(sent.error(), english));
  if (is_success(status)) {
    if (auto read = read_success_body(sent, body, status, english); !read) return std::unexpected(read.error());
    return ConnectionTestResult{.ok = true, .latencyMs = latency_ms, .message = connected_message(latency_ms, english)};
  }
  const bool readable = sent.has_value() && !body.overflowed();
  return std::unexpected(describe_api_error(status, readable ? decode_body_text(body.text()) : "", english));
}

}  // namespace pemo::prompt
