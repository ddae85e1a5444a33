#include "prompt/connection_test_request.hpp"

namespace pemo::prompt {

namespace json = core::json;

const json::RecordFields<ConnectionTestRequest>& describe(std::type_identity<ConnectionTestRequest>) {
  using R = ConnectionTestRequest;
  static const json::RecordFields<R> fields{
      "ConnectionTestRequest",
      {json::field("apiBaseUrl", &R::apiBaseUrl), json::field("apiKey", &R::apiKey),
       json::field("modelName", &R::modelName), json::field("uiLocale", &R::uiLocale)}};
  return fields;
}

json::Read<ConnectionTestRequest> read_connection_test_request_arg(const json::Value& v) {
  return json::read_value<ConnectionTestRequest>(v);
}

void write_connection_test_request(json::Writer& w, const ConnectionTestRequest& req) { json::write_value(w, req); }

}  // namespace pemo::prompt
