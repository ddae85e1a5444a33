// One optimize run: the request turned into a chat-completions call, the reply relayed to a sink
// as `OptimizeStreamEvent`s while it arrives, the deep-mode protocol appended, the must-keep
// tokens audited and a final event given. Serves the panel and the in-place optimizer alike.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "prompt/chat_client.hpp"
#include "prompt/optimize_request.hpp"
#include "prompt/optimize_stream_event.hpp"
#include "prompt/stream_header_parser.hpp"

namespace pemo::prompt {

// Takes each event in order; must not throw (a failed delivery is the sink's to ignore).
using OptimizeStreamSink = std::function<void(const OptimizeStreamEvent&)>;

// What a run carries from step to step of the directive stage.
struct OptimizeRunState {
  std::string current_role_id;
  std::string output;
};

// Forwards one step of the directive stage: nothing for an empty step.
void emit_optimize_stream_chunk(const StreamHeaderOutput& step, OptimizeRunState& run, const OptimizeStreamSink& sink);

// Success after the final event; otherwise the text the command rejects with.
[[nodiscard]] std::expected<void, std::string> optimize_prompt_stream(OptimizeRequest request,
                                                                      const ChatClientOptions& options,
                                                                      const OptimizeStreamSink& sink);

}  // namespace pemo::prompt
