// One cast: the text of the input box in front, checked for secrets, rewritten by the model and put
// back into the box (or on the clipboard), with the phases, cues and counters on the way. A cancel
// does not stop a running cast: it moves the process-wide generation on, and the cast's late events
// and result are then dropped without a trace.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "magic/magic_services.hpp"
#include "prompt/optimize_stream_event.hpp"

namespace pemo::magic {

// Raised once by each cast that starts casting (its own value) and once by each cancel.
inline std::atomic<std::uint64_t> MAGIC_CAST_GENERATION{0};

inline constexpr std::size_t kRoleTitleScalars = 12;
inline constexpr std::uint64_t kRefocusSettleMs = 65;
inline constexpr std::uint64_t kSuccessUndoableSecs = 8;
inline constexpr std::uint64_t kClipboardFallbackSecs = 6;

struct MagicStreamState {
  std::uint64_t generation = 0;
  std::string matched_role_id;
  std::string role_title;
  std::string output;
  std::vector<std::string> missing_hard_tokens;
};

void apply_magic_stream_event(MagicServices& services, MagicStreamState& state,
                              const prompt::OptimizeStreamEvent& event);

// Runs on the runtime; capture and delivery wait on the blocking pool.
void run_magic_cast(MagicServices& services);

// A running cast becomes stale and the phase idle; false when no cast was in `casting`. Under the
// runtime lock held by the caller.
bool cancel_magic_cast(MagicRuntime& runtime);

}  // namespace pemo::magic
