// The optimizer panel's model commands: the streamed optimisation and the connection test. Both
// run as tasks; each stream piece is broadcast as `pemo://optimize-stream`.
#include "shell/commands/bodies.hpp"

#include "ipc/events.hpp"
#include "prompt/connection_test.hpp"
#include "prompt/optimize_stream.hpp"

namespace pemo::shell::commands {

namespace {

template <class Reader>
ipc::RecordReaderFn record_check(Reader reader) {
  return [reader](const core::json::Value& v) -> core::json::Read<void> {
    auto r = reader(v);
    if (!r) return std::unexpected(std::move(r.error()));
    return {};
  };
}

}  // namespace

void attach_prompt_bodies(ipc::Dispatcher& d, App& app) {
  d.attach_record_reader("OptimizeRequest", record_check(prompt::read_optimize_request_arg));
  d.attach_record_reader("ConnectionTestRequest", record_check(prompt::read_connection_test_request_arg));
  d.attach("stream_optimize_prompt", [&app](const ipc::CallArgs& args) -> ipc::Answer {
    auto request = prompt::read_optimize_request_arg(args.value(0));
    if (!request) return std::unexpected(request.error());
    const auto sink = [&app](const prompt::OptimizeStreamEvent& e) {
      ipc::event::emit(app.host, ipc::event::kOptimizeStream, prompt::optimize_stream_event_json(e));
    };
    auto done =
        prompt::optimize_prompt_stream(std::move(*request), prompt::ChatClientOptions{.clock = app.clock}, sink);
    if (!done) return std::unexpected(done.error());
    return std::string("null");
  });
  d.attach("test_llm_connection", [&app](const ipc::CallArgs& args) -> ipc::Answer {
    auto request = prompt::read_connection_test_request_arg(args.value(0));
    if (!request) return std::unexpected(request.error());
    auto result = prompt::test_llm_connection(*request, prompt::ChatClientOptions{.clock = app.clock});
    if (!result) return std::unexpected(result.error());
    return prompt::serialize_connection_test_result(*result);
  });
}

}  // namespace pemo::shell::commands
