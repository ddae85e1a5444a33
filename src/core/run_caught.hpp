// The top of every thread the program runs work on (runtime tasks and timers, the agent bridge's
// worker, the audio thread's command loop, the main thread's closures, the helpers' own threads):
// what a piece of work throws is caught there and reported on standard error. The locks the work
// held are poisoned as its guards unwind, so the next user of that part takes its fallback; the
// process runs on.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pemo::core {

// Runs `work`; a thrown exception becomes the diagnostic "<where> failed: <what>", and its text
// (what() or "an unknown exception") is the answer, for a caller that waits on the work.
std::optional<std::string> run_caught(std::string_view where, const std::function<void()>& work);

}  // namespace pemo::core
