// The optimizer panel's model commands: the streamed optimisation and the connection test. Both
// run as tasks; the stream's events are broadcast as `pemo://optimize-stream`, the plain chunks
// that wait for the main thread joined into one.
#include "shell/commands/bodies.hpp"

#include "prompt/connection_test.hpp"
#include "prompt/optimize_stream.hpp"
#include "shell/app_services.hpp"
#include "shell/commands/optimize_stream_relay.hpp"

namespace pemo::shell::commands {

namespace {

namespace json = core::json;

struct OptimizeArgs {
  prompt::OptimizeRequest request;
};

struct ConnectionTestArgs {
  prompt::ConnectionTestRequest req;
};

const json::RecordFields<OptimizeArgs>& describe(std::type_identity<OptimizeArgs>) {
  static const json::RecordFields<OptimizeArgs> fields{"OptimizeArgs",
                                                       {json::field("request", &OptimizeArgs::request)}};
  return fields;
}

const json::RecordFields<ConnectionTestArgs>& describe(std::type_identity<ConnectionTestArgs>) {
  static const json::RecordFields<ConnectionTestArgs> fields{"ConnectionTestArgs",
                                                             {json::field("req", &ConnectionTestArgs::req)}};
  return fields;
}

}  // namespace

void attach_prompt_bodies(ipc::Dispatcher& d, state::App& app) {
  d.attach<OptimizeArgs>("stream_optimize_prompt", [&app](OptimizeArgs args) -> ipc::Result<ipc::Done> {
    OptimizeStreamRelay relay(app.host);
    auto done = prompt::optimize_prompt_stream(std::move(args.request), client_options(app),
                                               [&relay](const prompt::OptimizeStreamEvent& e) { relay.give(e); });
    if (!done) return std::unexpected(done.error());
    return ipc::kDone;
  });
  d.attach<ConnectionTestArgs>("test_llm_connection",
                               [&app](const ConnectionTestArgs& args) -> ipc::Result<prompt::ConnectionTestResult> {
                                 return prompt::test_llm_connection(args.req, client_options(app));
                               });
}

}  // namespace pemo::shell::commands
