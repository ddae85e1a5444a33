#include "gtk_clipboard.hpp"

#include <gtk/gtk.h>

#include "gobject_ptr.hpp"

namespace pemo::platform::gtk {

Status write_clipboard_text(std::string_view text) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (clipboard == nullptr) return std::unexpected("no clipboard");
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) == FALSE) {
    return std::unexpected("the text is not valid UTF-8");
  }
  gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
  gtk_clipboard_store(clipboard);
  return {};
}

Result<std::string> read_clipboard_text() {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (clipboard == nullptr) return std::unexpected("no clipboard");
  const GCharPtr text(gtk_clipboard_wait_for_text(clipboard));
  return text ? std::string(text.get()) : std::string();
}

}  // namespace pemo::platform::gtk
