// What the user reads when the model service cannot be used: one table with both languages side
// by side, and the wording of a service's error reply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_write.hpp"
#include "net/http_client.hpp"

namespace pemo::prompt {

enum class ServiceText : std::uint8_t {
  optimize_key_missing,
  optimize_connect_failed,  // prefix
  optimize_head_timeout,
  test_key_missing,
  test_model_missing,
  test_timeout,
  test_connect_failed,  // prefix
  test_connected_open,
  test_connected_close,
  insufficient_balance,
  invalid_key,
  rate_limited,
  not_found,
  api_error_open,
  api_error_close,
  plain_http_refused,
  scheme_refused,
  key_not_a_header,
  answer_too_large,
  answer_cut_off,
};

[[nodiscard]] std::string_view service_text(ServiceText id, bool english);

// The request's own description of why nothing could be sent, in the request's language where
// the refusal is ours; the HTTP client's own words otherwise.
[[nodiscard]] std::string send_failure_detail(const net::Error& error, bool english);

[[nodiscard]] std::optional<std::string> extract_api_error_message(const core::json::Value& value);
[[nodiscard]] std::string describe_api_error(std::uint16_t status, std::string_view body, bool english);

}  // namespace pemo::prompt
