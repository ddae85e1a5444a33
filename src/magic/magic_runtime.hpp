// The in-place optimizer's run-time record, kept under one lock in the shared application state.
#pragma once

#include <cstdint>
#include <string>

namespace pemo::magic {

enum class MagicPhase : std::uint8_t {
  idle,
  suggest_ready,
  awaiting_consent,
  casting,
  pasting_back,
  success_undoable,
  clipboard_fallback,
  failed_recover
};

struct MagicRuntime {
  MagicPhase phase = MagicPhase::idle;
};

[[nodiscard]] inline MagicRuntime new_magic_runtime() { return {}; }

}  // namespace pemo::magic
