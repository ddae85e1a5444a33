// A GTK window with one text entry holding argv[1], for the selection capture's desktop tests: it
// answers Ctrl+A and Ctrl+C as any GTK text box does. With argv[3] it creates that file once its
// window has the keyboard focus and GTK has handled what was pending: from then on a chord is
// answered at once, also on a slow machine where the window is in front long before that.
#include <gtk/gtk.h>

#include <cstdio>

namespace {

gboolean tell_ready(gpointer path) {
  if (FILE* file = std::fopen(static_cast<const char*>(path), "w")) std::fclose(file);
  return G_SOURCE_REMOVE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer path) {
  g_idle_add_full(G_PRIORITY_LOW, tell_ready, path, nullptr);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argc > 2 ? argv[2] : "capture entry");
  gtk_window_set_default_size(GTK_WINDOW(window), 420, 200);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), argc > 1 ? argv[1] : "");
  gtk_container_add(GTK_CONTAINER(window), entry);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  if (argc > 3) g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), argv[3]);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(entry);
  gtk_editable_set_position(GTK_EDITABLE(entry), -1);
  gtk_main();
  return 0;
}
