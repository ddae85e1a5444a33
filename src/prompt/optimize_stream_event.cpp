#include "prompt/optimize_stream_event.hpp"

namespace pemo::prompt {

namespace json = core::json;

void write_optimize_stream_event(json::Writer& w, const OptimizeStreamEvent& e) {
  w.begin_object();
  w.key("delta").string(e.delta);
  w.key("done").boolean(e.done);
  w.key("error").optional_string(e.error);
  w.key("matchedRoleId").optional_string(e.matchedRoleId);
  w.key("matchedRoleTitle").optional_string(e.matchedRoleTitle);
  if (e.triageTriggered) w.key("triageTriggered").boolean(*e.triageTriggered);
  if (e.triageIntent) w.key("triageIntent").string(*e.triageIntent);
  if (e.triageAmbiguities) w.key("triageAmbiguities").string(*e.triageAmbiguities);
  if (e.missingHardTokens) {
    w.key("missingHardTokens").begin_array();
    for (const auto& token : *e.missingHardTokens) w.string(token);
    w.end_array();
  }
  w.end_object();
}

std::string optimize_stream_event_json(const OptimizeStreamEvent& event) {
  json::Writer w(json::Style::compact);
  write_optimize_stream_event(w, event);
  return w.take();
}

json::Read<OptimizeStreamEvent> read_optimize_stream_event(const json::Value& v) {
  OptimizeStreamEvent e;
  const auto read_tokens = [](const json::Value& list) { return json::read_list(list, json::read_string); };
  json::RecordReader reader(v, "OptimizeStreamEvent");
  reader.required("delta", e.delta, json::read_string)
      .required("done", e.done, json::read_bool)
      .optional("error", e.error, json::read_string)
      .optional("matchedRoleId", e.matchedRoleId, json::read_string)
      .optional("matchedRoleTitle", e.matchedRoleTitle, json::read_string)
      .optional("triageTriggered", e.triageTriggered, json::read_bool)
      .optional("triageIntent", e.triageIntent, json::read_string)
      .optional("triageAmbiguities", e.triageAmbiguities, json::read_string)
      .optional("missingHardTokens", e.missingHardTokens, read_tokens);
  if (auto r = reader.read(); !r) return std::unexpected(std::move(r.error()));
  return e;
}

}  // namespace pemo::prompt
