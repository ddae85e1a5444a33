// Shared pieces of the model client tests: client options with short bounds that trust the mock's
// certificate, server-sent-event lines, and a recorder of optimize runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json_write.hpp"
#include "prompt/chat_client.hpp"
#include "prompt/optimize_stream.hpp"
#include "support/mock_http_server.hpp"

namespace pemo::prompt::testing {

using namespace std::chrono_literals;

// The client's time-outs need a clock that moves on its own.
inline const core::Clock& system_clock() {
  static const core::SystemClock clock;
  return clock;
}

inline ChatClientOptions fast_options() {
  ChatClientOptions o{.clock = system_clock()};
  // Short enough to keep the time-out cases quick, long enough for a TLS handshake with a sanitizer
  // build on a loaded two-core machine.
  o.optimize_timeouts = {.connect = 1500ms, .head = 1000ms, .read_gap = 250ms, .total = 8000ms};
  o.connection_test_timeouts = {.connect = 1500ms, .head = 0ms, .read_gap = 0ms, .total = 1500ms};
  o.proxy = net::ProxyMode::direct;
  o.ca_bundle_file = test::MockHttpServer::ca_bundle_file();
  return o;
}

// One "data:" line carrying `content` as choices[0].delta.content.
inline std::string sse_data(std::string_view content) {
  core::json::Writer w;
  w.begin_object().key("choices").begin_array().begin_object().key("delta").begin_object();
  w.key("content").string(content).end_object().end_object().end_array().end_object();
  return "data: " + w.take() + "\n\n";
}

inline test::ScriptedReply sse_reply(std::vector<test::BodyStep> steps) {
  test::ScriptedReply r;
  r.headers = {{"Content-Type", "text/event-stream"}};
  r.body = std::move(steps);
  return r;
}

struct RunRecord {
  std::expected<void, std::string> result;
  std::vector<OptimizeStreamEvent> events;
};

inline RunRecord run_optimize(const OptimizeRequest& request, const ChatClientOptions& options) {
  RunRecord rec;
  rec.result = optimize_prompt_stream(request, options, [&](const OptimizeStreamEvent& e) { rec.events.push_back(e); });
  return rec;
}

inline OptimizeStreamEvent chunk_event(std::string delta) {
  OptimizeStreamEvent e;
  e.delta = std::move(delta);
  return e;
}

inline OptimizeStreamEvent final_event(bool triage, std::optional<std::vector<std::string>> missing = std::nullopt) {
  OptimizeStreamEvent e;
  e.done = true;
  e.triageTriggered = triage;
  e.missingHardTokens = std::move(missing);
  return e;
}

// A request for the mock at `base`: English, fixed general role, direct depth, triage off.
inline OptimizeRequest simple_request(std::string base) {
  OptimizeRequest r;
  r.rawInput = "写一首关于春天的诗";
  r.roleId = "general_structurer";
  r.roleTitle = "通用结构化";
  r.triageMode = "off";
  r.uiLocale = "en";
  r.apiBaseUrl = std::move(base);
  r.apiKey = "  sk-test  ";
  return r;
}

}  // namespace pemo::prompt::testing
