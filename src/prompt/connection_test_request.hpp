// The argument `req` of `test_llm_connection`: the model service to try.
#pragma once

#include <string>

#include "core/json_record.hpp"

namespace pemo::prompt {

struct ConnectionTestRequest {
  std::string apiBaseUrl;
  std::string apiKey;
  std::string modelName;
  std::string uiLocale;
  friend bool operator==(const ConnectionTestRequest&, const ConnectionTestRequest&) = default;
};

[[nodiscard]] const core::json::RecordFields<ConnectionTestRequest>& describe(
    std::type_identity<ConnectionTestRequest>);
[[nodiscard]] core::json::Read<ConnectionTestRequest> read_connection_test_request_arg(const core::json::Value& v);
void write_connection_test_request(core::json::Writer& w, const ConnectionTestRequest& req);

}  // namespace pemo::prompt
