// A GTK window with the controls the accessibility probe meets: an entry, a password entry, a
// multi-line and a read-only text view, a combo box with an entry and a menu. argv[1] names the
// control that gets the focus ("entry", "password", "view", "readonly", "combo", or "menu", which
// opens the menu a second after the start); argv[2] is a file where the app writes the entry's
// screen rectangle ("x y width height") once the window is shown. argv[3], when given, is a file
// where the app keeps, once a second, how many times an assistive tool has asked the focused
// control for its caret (a tool that follows that control asks it).
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

struct Form {
  GtkWidget* window = nullptr;
  GtkWidget* entry = nullptr;
  GtkWidget* password = nullptr;
  GtkWidget* view = nullptr;
  GtkWidget* readonly = nullptr;
  GtkWidget* combo = nullptr;
  GtkWidget* menu = nullptr;
  GtkWidget* menu_item = nullptr;
  const char* focus = "entry";
  const char* report = nullptr;
  const char* caret_asks = nullptr;
};

// The caret getter of the focused control's accessible class, wrapped to count its callers.
gint (*original_get_caret_offset)(AtkText*) = nullptr;
int caret_asks = 0;

gint counted_get_caret_offset(AtkText* text) {
  ++caret_asks;
  return original_get_caret_offset(text);
}

void count_caret_asks(GtkWidget* control) {
  AtkObject* accessible = gtk_widget_get_accessible(control);
  if (!ATK_IS_TEXT(accessible)) return;
  auto* text = static_cast<AtkTextIface*>(g_type_interface_peek(G_OBJECT_GET_CLASS(accessible), ATK_TYPE_TEXT));
  original_get_caret_offset = text->get_caret_offset;
  text->get_caret_offset = counted_get_caret_offset;
}

gboolean report_caret_asks(gpointer data) {
  const auto* form = static_cast<Form*>(data);
  if (FILE* f = std::fopen(form->caret_asks, "w")) {
    std::fprintf(f, "%d\n", caret_asks);
    std::fclose(f);
  }
  return G_SOURCE_CONTINUE;
}

gboolean open_menu(gpointer data) {
  auto* form = static_cast<Form*>(data);
  gtk_menu_shell_select_item(GTK_MENU_SHELL(gtk_widget_get_parent(form->menu_item)), form->menu_item);
  gtk_menu_shell_select_first(GTK_MENU_SHELL(form->menu), TRUE);
  return G_SOURCE_REMOVE;
}

gboolean report_entry(gpointer data) {
  auto* form = static_cast<Form*>(data);
  GdkWindow* top = gtk_widget_get_window(form->window);
  if (!top) return G_SOURCE_CONTINUE;
  gint ox = 0;
  gint oy = 0;
  gdk_window_get_origin(top, &ox, &oy);
  gint x = 0;
  gint y = 0;
  gtk_widget_translate_coordinates(form->entry, form->window, 0, 0, &x, &y);
  GtkAllocation a;
  gtk_widget_get_allocation(form->entry, &a);
  if (FILE* f = std::fopen(form->report, "w")) {
    std::fprintf(f, "%d %d %d %d\n", ox + x, oy + y, a.width, a.height);
    std::fclose(f);
  }
  return G_SOURCE_REMOVE;
}

GtkWidget* text_view(const char* text, bool editable) {
  GtkWidget* view = gtk_text_view_new();
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text, -1);
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), editable);
  gtk_widget_set_size_request(view, -1, 60);
  return view;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  Form form;
  if (argc > 1) form.focus = argv[1];
  form.report = argc > 2 ? argv[2] : "/dev/null";
  form.caret_asks = argc > 3 ? argv[3] : nullptr;
  form.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(form.window), "a11y form");
  gtk_window_set_default_size(GTK_WINDOW(form.window), 640, 520);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);

  GtkWidget* bar = gtk_menu_bar_new();
  form.menu_item = gtk_menu_item_new_with_label("File");
  form.menu = gtk_menu_new();
  gtk_menu_shell_append(GTK_MENU_SHELL(form.menu), gtk_menu_item_new_with_label("Open"));
  gtk_menu_shell_append(GTK_MENU_SHELL(form.menu), gtk_menu_item_new_with_label("Quit"));
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(form.menu_item), form.menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), form.menu_item);
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);

  form.entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(form.entry), "entry text");
  form.password = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(form.password), FALSE);
  gtk_entry_set_text(GTK_ENTRY(form.password), "secret");
  form.view = text_view("line one\nline two", true);
  form.readonly = text_view("fixed text", false);
  gtk_widget_set_can_focus(form.readonly, TRUE);
  form.combo = gtk_combo_box_text_new_with_entry();
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(form.combo), "first");
  gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(form.combo))), "combo text");
  for (GtkWidget* w : {form.entry, form.password, form.view, form.readonly, form.combo}) {
    gtk_box_pack_start(GTK_BOX(box), w, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(form.window), box);
  g_signal_connect(form.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(form.window);

  GtkWidget* focus = form.entry;
  if (std::strcmp(form.focus, "password") == 0) focus = form.password;
  if (std::strcmp(form.focus, "view") == 0) focus = form.view;
  if (std::strcmp(form.focus, "readonly") == 0) focus = form.readonly;
  if (std::strcmp(form.focus, "combo") == 0) focus = gtk_bin_get_child(GTK_BIN(form.combo));
  gtk_widget_grab_focus(focus);
  if (std::strcmp(form.focus, "menu") == 0) g_timeout_add(1000, open_menu, &form);
  g_timeout_add(300, report_entry, &form);
  if (form.caret_asks != nullptr) {
    count_caret_asks(focus);
    g_timeout_add_seconds(1, report_caret_asks, &form);
  }
  gtk_main();
  return 0;
}
