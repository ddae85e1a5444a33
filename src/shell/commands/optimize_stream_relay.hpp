// The optimizer panel's sink for one optimize run: each event goes to the pages through the main
// thread, and while one waits there the plain chunks that follow are joined into it instead of
// queued one by one. However small the pieces of a reply, the main thread then holds a few
// events of it at a time, and the pages read the same text in the same order.
#pragma once

#include <memory>

#include "platform/host.hpp"
#include "prompt/optimize_stream_event.hpp"

namespace pemo::shell::commands {

class OptimizeStreamRelay {
 public:
  explicit OptimizeStreamRelay(platform::Host& host);

  // From the run's thread, in order; never waits for the main thread.
  void give(const prompt::OptimizeStreamEvent& event);

 private:
  struct Waiting;
  platform::Host& host_;
  std::shared_ptr<Waiting> waiting_;
};

}  // namespace pemo::shell::commands
