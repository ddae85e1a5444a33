#include "magic/magic_undo.hpp"

#include "magic/cast_texts.hpp"
#include "magic/magic_capture.hpp"
#include "magic/magic_cast.hpp"
#include "magic/magic_publish.hpp"

namespace pemo::magic {

namespace {

struct Taken {
  std::optional<MagicUndoRecord> record;
  MagicPhaseState phase;
  bool delivering = false;
};

// While a result is being written back the undo waits for nothing and takes nothing: the cast
// would write its result over the restored text. A running cast is cancelled first.
Taken take_undo(MagicServices& services) {
  Taken taken;
  services.runtime.write_or_skip([&](MagicRuntime& r) {
    if (r.phase_name() == MagicPhase::pasting_back) {
      taken.delivering = true;
      return;
    }
    (void)cancel_magic_cast(r);
    taken.record = std::exchange(r.undo, std::nullopt);
    taken.phase = std::exchange(r.phase, IdlePhase{});
  });
  return taken;
}

bool same_window_in_front(MagicServices& services, const MagicTarget& target) {
  const auto front = services.foreground_snapshot();
  if (!front || front->pid != target.pid) return false;
  return !target.window || front->window_id == *target.window;
}

}  // namespace

std::optional<std::uint32_t> undo_key_window(const MagicRuntime& runtime) {
  const auto* success = std::get_if<SuccessUndoablePhase>(&runtime.phase);
  if (success == nullptr || !runtime.undo) return std::nullopt;
  return success->target.window;
}

std::expected<bool, std::string> undo_last_magic_optimization(MagicServices& services) {
  const bool english = services.english();
  Taken taken = take_undo(services);
  if (taken.delivering) return false;
  if (!taken.record) {
    publish_magic_state(services);
    return false;
  }
  const MagicUndoRecord& record = *taken.record;
  const bool same = same_window_in_front(services, record.target);
  services.mark_self_clipboard_write();
  if (same && services.set_focused_value(record.target.pid, record.original_text, kFocusedValueWaitMs)) {
    publish_magic_state(services);
  } else if (auto copied = services.write_clipboard(record.original_text); copied) {
    fail_magic_cast(services, std::string(cast_failure_text(CastFailure::undo_copied_back, english)));
  } else {
    services.runtime.write_or_skip([&](MagicRuntime& r) {
      r.undo = std::move(taken.record);
      r.phase = std::move(taken.phase);
    });
    publish_magic_state(services);
    return std::unexpected(undo_clipboard_failure_text(copied.error(), english));
  }
  services.play_cue(MagicCue::prompt_copied);
  services.bump_stat(prefs::MagicStat::undone);
  return true;
}

}  // namespace pemo::magic
