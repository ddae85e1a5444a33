// The application a person types into in the real-keys desktop tests: one GTK entry with room
// above it for the pet. It keeps `report` (argv[1]) up to date, written whole each time:
//   line 1: the entry's screen rectangle "x y width height" (once its window is shown)
//   line 2: "focused" once its window has the keyboard focus and GTK has handled what was pending,
//           else "waiting"
//   line 3 on: the entry's text
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace {

struct App {
  GtkWidget* window = nullptr;
  GtkWidget* entry = nullptr;
  std::string report;
  bool focused = false;
};

void write_report(App& app) {
  GdkWindow* top = gtk_widget_get_window(app.window);
  if (top == nullptr) return;
  gint ox = 0;
  gint oy = 0;
  gdk_window_get_origin(top, &ox, &oy);
  gint x = 0;
  gint y = 0;
  gtk_widget_translate_coordinates(app.entry, app.window, 0, 0, &x, &y);
  GtkAllocation a;
  gtk_widget_get_allocation(app.entry, &a);
  // Whole or not at all: the test reads it while it changes.
  const std::string partial = app.report + ".part";
  FILE* f = std::fopen(partial.c_str(), "w");
  if (f == nullptr) return;
  std::fprintf(f, "%d %d %d %d\n%s\n%s\n", ox + x, oy + y, a.width, a.height, app.focused ? "focused" : "waiting",
               gtk_entry_get_text(GTK_ENTRY(app.entry)));
  std::fclose(f);
  std::rename(partial.c_str(), app.report.c_str());
}

gboolean report_later(gpointer data) {
  write_report(*static_cast<App*>(data));
  return G_SOURCE_REMOVE;
}

// After what GTK has pending, so the rectangle and the focus are those on the screen.
void schedule_report(App& app) { g_idle_add_full(G_PRIORITY_LOW, report_later, &app, nullptr); }

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  schedule_report(*static_cast<App*>(data));
  return FALSE;
}

gboolean on_focus(GtkWidget*, GdkEventFocus* event, gpointer data) {
  auto& app = *static_cast<App*>(data);
  app.focused = event->in != 0;
  schedule_report(app);
  return FALSE;
}

void on_changed(GtkEditable*, gpointer data) { write_report(*static_cast<App*>(data)); }

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  App app;
  app.report = argc > 1 ? argv[1] : "/dev/null";
  app.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(app.window), "typing entry");
  gtk_window_set_default_size(GTK_WINDOW(app.window), 640, 320);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* room = gtk_label_new("");
  gtk_widget_set_size_request(room, -1, 220);  // the pet sits above the entry, inside this window
  app.entry = gtk_entry_new();
  gtk_box_pack_start(GTK_BOX(box), room, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), app.entry, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(app.window), box);
  g_signal_connect(app.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(app.window, "configure-event", G_CALLBACK(on_configure), &app);
  g_signal_connect(app.window, "focus-in-event", G_CALLBACK(on_focus), &app);
  g_signal_connect(app.window, "focus-out-event", G_CALLBACK(on_focus), &app);
  g_signal_connect(app.entry, "changed", G_CALLBACK(on_changed), &app);
  gtk_widget_show_all(app.window);
  gtk_widget_grab_focus(app.entry);
  gtk_main();
  return 0;
}
