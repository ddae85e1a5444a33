#include "prompt/connection_test_request.hpp"

namespace pemo::prompt {

namespace json = core::json;

json::Read<ConnectionTestRequest> read_connection_test_request_arg(const json::Value& v) {
  ConnectionTestRequest req;
  json::RecordReader reader(v, "ConnectionTestRequest");
  reader.required("apiBaseUrl", req.apiBaseUrl, json::read_string)
      .required("apiKey", req.apiKey, json::read_string)
      .required("modelName", req.modelName, json::read_string)
      .required("uiLocale", req.uiLocale, json::read_string);
  if (auto r = reader.read(); !r) return std::unexpected(std::move(r.error()));
  return req;
}

void write_connection_test_request(json::Writer& w, const ConnectionTestRequest& req) {
  w.begin_object();
  w.key("apiBaseUrl").string(req.apiBaseUrl);
  w.key("apiKey").string(req.apiKey);
  w.key("modelName").string(req.modelName);
  w.key("uiLocale").string(req.uiLocale);
  w.end_object();
}

}  // namespace pemo::prompt
