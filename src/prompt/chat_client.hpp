// The chat-completions side of the model service: where requests go, what they carry, and the
// settings the optimize run and the connection test build their HTTP clients from.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/clock.hpp"
#include "net/http_client.hpp"

namespace pemo::prompt {

using namespace std::chrono_literals;

inline constexpr std::string_view kBuiltinProviderBaseUrl = "https://api.deepseek.com";
inline constexpr std::string_view kDefaultModel = "deepseek-flash";

inline constexpr net::Timeouts kOptimizeTimeouts{.connect = 8s, .head = 14s, .read_gap = 45s, .total = 300s};
inline constexpr net::Timeouts kConnectionTestTimeouts{.connect = 6s, .head = 0s, .read_gap = 0s, .total = 8s};

struct ChatClientOptions {
  // Bounds the waits and measures the connection test's latency; it has no default, so every
  // caller names the clock its time comes from.
  std::reference_wrapper<const core::Clock> clock;
  net::Timeouts optimize_timeouts = kOptimizeTimeouts;
  net::Timeouts connection_test_timeouts = kConnectionTestTimeouts;
  net::ProxyMode proxy = net::ProxyMode::system;
  std::string ca_bundle_file{};  // empty: the system's certificate authorities
  std::string builtin_base_url{kBuiltinProviderBaseUrl};
  std::stop_token stop{};
};

[[nodiscard]] std::string chat_completions_endpoint(std::string_view base_url,
                                                    std::string_view builtin_base = kBuiltinProviderBaseUrl);

// Keys in ascending order, as the service's JSON bodies are written.
[[nodiscard]] std::string optimize_request_body(std::string_view model, std::string_view system_prompt,
                                                std::string_view user_message);
[[nodiscard]] std::string connection_test_request_body(std::string_view model);

[[nodiscard]] net::Request chat_request(std::string endpoint, std::string_view key, std::string body);

}  // namespace pemo::prompt
