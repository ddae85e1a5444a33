// The program's side of the CLIPBOARD selection on X11: the thread `pemo-clipboard`, on a
// connection of its own, serves what the program put on the clipboard (its own text, or the
// content a selection capture copied before it typed Ctrl+C) until another client becomes the
// owner, and counts every change of owner (XFixes) for the capture's change counter. Large content
// goes out in pieces (INCR). At exit a clipboard manager, if one runs, is asked to keep the content
// (SAVE_TARGETS). Errors of this connection come back as events and are ignored: a requestor that
// vanished mid-transfer costs nothing. Safe to call from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clipboard_backup.hpp"
#include "platform/raw_input.hpp"

namespace pemo::platform::x11 {

class X11ClipboardOwner {
 public:
  // Connects to `display_name` (empty: $DISPLAY) and starts the thread, which counts the changes of
  // owner in `counters` (they outlive the owner).
  [[nodiscard]] static std::expected<std::unique_ptr<X11ClipboardOwner>, std::string> start(
      RawInputCounters& counters, const std::string& display_name = {});
  ~X11ClipboardOwner();
  X11ClipboardOwner(const X11ClipboardOwner&) = delete;
  X11ClipboardOwner& operator=(const X11ClipboardOwner&) = delete;

  struct State;

  // The changes of the clipboard's owner seen so far.
  [[nodiscard]] std::uint64_t sequence() const;
  // Becomes the clipboard's owner serving `content`; with `only_at`, only while sequence() still
  // reads it. True once the server names this client the owner.
  bool serve(ClipboardBackup content, std::optional<std::uint64_t> only_at = std::nullopt);
  // Serves `utf8` as text.
  bool serve_text(std::string_view utf8);

 private:
  explicit X11ClipboardOwner(std::unique_ptr<State> state);
  void run();
  std::unique_ptr<State> state_;
};

}  // namespace pemo::platform::x11
