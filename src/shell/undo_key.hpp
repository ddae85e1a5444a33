// Ctrl+Z keeps the success bubble's promise: while the bubble offers to take a cast back, the
// key is grabbed in the cast's window only (the desktop gives it to us only while that window has
// the focus, and that window never sees it), and a press undoes through the in-place optimizer.
// The grab goes as soon as the offer does: it is never a lasting global shortcut.
#pragma once

#include <string_view>

#include "shell/state/app.hpp"

namespace pemo::shell {

inline constexpr std::string_view kUndoKey = "Ctrl+Z";

// Grabs the key in the window the optimizer's phase offers the undo for, or lets it go; done on
// the main thread (posted there from another thread).
void sync_undo_key(state::App& app);

// A press of the held undo key undoes the last cast; false when `pressed` is not that key or it
// is not held now.
bool press_undo_key(state::App& app, std::string_view pressed);

}  // namespace pemo::shell
