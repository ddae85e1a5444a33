// The settings button's check of a model service: one minimal chat request, answered with the
// time to the reply head or refused with the reason.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "core/json_record.hpp"
#include "prompt/chat_client.hpp"
#include "prompt/connection_test_request.hpp"

namespace pemo::prompt {

struct ConnectionTestResult {
  bool ok = true;
  std::uint64_t latencyMs = 0;
  std::string message;
  friend bool operator==(const ConnectionTestResult&, const ConnectionTestResult&) = default;
};

const core::json::RecordFields<ConnectionTestResult>& describe(std::type_identity<ConnectionTestResult>);

// Every failure is the text the command rejects with; a result is always `ok`.
[[nodiscard]] std::expected<ConnectionTestResult, std::string> test_llm_connection(const ConnectionTestRequest& req,
                                                                                   const ChatClientOptions& options);

}  // namespace pemo::prompt
