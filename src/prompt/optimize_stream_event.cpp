#include "prompt/optimize_stream_event.hpp"

namespace pemo::prompt {

namespace json = core::json;

const json::RecordFields<OptimizeStreamEvent>& describe(std::type_identity<OptimizeStreamEvent>) {
  using E = OptimizeStreamEvent;
  static const json::RecordFields<E> fields{
      "OptimizeStreamEvent",
      {json::field("delta", &E::delta), json::field("done", &E::done), json::field("error", &E::error),
       json::field("matchedRoleId", &E::matchedRoleId), json::field("matchedRoleTitle", &E::matchedRoleTitle),
       json::omitted_when_absent("triageTriggered", &E::triageTriggered),
       json::omitted_when_absent("triageIntent", &E::triageIntent),
       json::omitted_when_absent("triageAmbiguities", &E::triageAmbiguities),
       json::omitted_when_absent("missingHardTokens", &E::missingHardTokens)}};
  return fields;
}

bool merge_optimize_stream_events(OptimizeStreamEvent& waiting, const OptimizeStreamEvent& next) {
  const bool plain_chunk = !next.done && !next.error && !next.matchedRoleId && !next.matchedRoleTitle &&
                           !next.triageTriggered && !next.triageIntent && !next.triageAmbiguities &&
                           !next.missingHardTokens;
  if (!plain_chunk || waiting.done) return false;
  waiting.delta += next.delta;
  return true;
}

}  // namespace pemo::prompt
