#include "gtk_window.hpp"

#include <cmath>

#include <gdk/gdkx.h>

#include "gtk_menu.hpp"
#include "x11_shape.hpp"

namespace pemo::platform::gtk {
namespace {

// A page that draws many frames costs at most one snapshot for the shape mask in this time.
constexpr gint64 kMaskRefreshUs = 250'000;
// How long a window shown at start waits for its page's first frame before it shows anyway.
constexpr guint kFirstFrameWaitMs = 5000;
// How long a configure event may still be the echo of the program's own move or resize.
constexpr gint64 kEchoWindowUs = 1'000'000;

// Shown in place of a page whose web process kept ending; the host does not know the user's
// language, so both lines stand together.
constexpr const char* kStopNotice[] = {
    "页面多次意外停止，已暂停。请重新启动汀禾。",
    "The page stopped unexpectedly several times and is paused. Restart Pemo Desk Buddy.",
};
constexpr const char* kStopNoticeStyle =
    "label { background-color: rgba(255, 255, 255, 0.94); color: #333; padding: 10px; border-radius: 10px; }";

int logical(double value) { return static_cast<int>(std::lround(value)); }

// The window manager takes the pointer for a move and receives the button's release itself, so
// the page is told here that the press has ended. Otherwise it would still count the button as
// held and take the next press for a second button (a move, no pointerdown: the grips would not
// answer the first press after a move).
void end_page_press(GtkWidget* view, GdkDevice* pointer, guint32 time) {
  GdkWindow* target = gtk_widget_get_window(view);
  if (target == nullptr) return;
  GdkEvent* release = gdk_event_new(GDK_BUTTON_RELEASE);
  release->button.window = GDK_WINDOW(g_object_ref(target));
  release->button.send_event = TRUE;
  release->button.time = time;
  release->button.button = 1;
  release->button.state = GDK_BUTTON1_MASK;
  gdk_window_get_device_position_double(target, pointer, &release->button.x, &release->button.y, nullptr);
  gdk_device_get_position_double(pointer, nullptr, &release->button.x_root, &release->button.y_root);
  gdk_event_set_device(release, pointer);
  gtk_widget_event(view, release);
  gdk_event_free(release);
}

// WebKitGTK gives a page's mouse events no modifier for a held Super key, the key the pages call
// Meta (the Windows key on the desktop they were written for): it is handed on as Meta.
gboolean super_as_meta(GtkWidget* /*view*/, GdkEventButton* event, gpointer /*unused*/) {
  auto state = static_cast<GdkModifierType>(event->state);
  gdk_keymap_add_virtual_modifiers(gdk_keymap_get_for_display(gdk_window_get_display(event->window)), &state);
  if ((state & GDK_SUPER_MASK) != 0) event->state |= GDK_META_MASK;
  return FALSE;
}

}  // namespace

PageWindow::PageWindow(WindowSpec spec, WebKitWebContext* context, WebKitWebView* related, PageBridge::Callbacks bridge,
                       EventSink on_event)
    : spec_(std::move(spec)),
      on_event_(std::move(on_event)),
      first_frame_(std::move(bridge.frame)),
      bridge_(std::make_unique<PageBridge>(spec_.label, context, related, with_window_callbacks(std::move(bridge)))),
      window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
      cancel_(adopt(g_cancellable_new())) {
  configure_window();
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(bridge_->view()));
  gtk_widget_show(GTK_WIDGET(bridge_->view()));
  g_signal_connect(bridge_->view(), "button-press-event", G_CALLBACK(&super_as_meta), nullptr);
  g_signal_connect(bridge_->view(), "button-release-event", G_CALLBACK(&super_as_meta), nullptr);
  g_signal_connect(window_, "composited-changed", G_CALLBACK(&PageWindow::on_composited_changed), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&PageWindow::on_configure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(&PageWindow::on_focus), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(&PageWindow::on_focus), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(&PageWindow::on_delete), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(&PageWindow::on_scale), this);
  g_signal_connect(window_, "map", G_CALLBACK(&PageWindow::on_map), this);
  g_signal_connect_after(window_, "realize", G_CALLBACK(&PageWindow::on_realize), this);
  update_transparency();
  if (!spec_.visible) return;
  if (spec_.transparent) cover_until_first_frame();
  show();
}

PageWindow::~PageWindow() {
  g_cancellable_cancel(cancel_.get());
  if (mask_timer_ != 0) g_source_remove(mask_timer_);
  if (cover_timer_ != 0) g_source_remove(cover_timer_);
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(window_);
  if (on_event_)
    on_event_(WindowEvent{
        .label = spec_.label, .kind = WindowEventKind::destroyed, .position = {}, .size = {}, .scale = 1.0});
}

PageBridge::Callbacks PageWindow::with_window_callbacks(PageBridge::Callbacks callbacks) {
  callbacks.stopped = [this] { show_stop_notice(); };
  callbacks.frame = [this] { on_frame_shown(); };
  return callbacks;
}

void PageWindow::load_page() {
  if (!bridge_->load_requested()) bridge_->load(spec_.page);
}

// The page gives way to a short notice that stays as it is: no more reloads, no more drawing.
void PageWindow::show_stop_notice() {
  gtk_container_remove(GTK_CONTAINER(window_), GTK_WIDGET(bridge_->view()));
  const std::string text = std::string(kStopNotice[0]) + "\n" + kStopNotice[1];
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  const auto css = adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(css.get(), kStopNoticeStyle, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(label), GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_container_add(GTK_CONTAINER(window_), label);
  gtk_widget_show(label);
  uncover();
  drop_mask();
}

void PageWindow::drop_mask() {
  masking_ = false;
  if (mask_timer_ != 0) g_source_remove(mask_timer_);
  mask_timer_ = 0;
  painted_.reset();
  apply_shapes();
}

void PageWindow::configure_window() {
  GtkWindow* win = window();
  gtk_window_set_title(win, spec_.title.c_str());
  gtk_window_set_decorated(win, spec_.decorations ? TRUE : FALSE);
  gtk_window_set_keep_above(win, spec_.always_on_top ? TRUE : FALSE);
  gtk_window_set_skip_taskbar_hint(win, spec_.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_skip_pager_hint(win, spec_.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_accept_focus(win, spec_.focusable ? TRUE : FALSE);
  gtk_window_set_focus_on_map(win, spec_.focusable && spec_.focus_on_show ? TRUE : FALSE);
  gtk_window_set_resizable(win, spec_.resizable ? TRUE : FALSE);
  if (spec_.resizable) {
    gtk_window_set_default_size(win, logical(spec_.width), logical(spec_.height));
  } else {
    // A window that cannot be resized ignores its default size: its size request is its size.
    gtk_widget_set_size_request(window_, logical(spec_.width), logical(spec_.height));
  }
  if (spec_.min_width || spec_.min_height) {
    GdkGeometry geometry{};
    geometry.min_width = logical(spec_.min_width.value_or(0));
    geometry.min_height = logical(spec_.min_height.value_or(0));
    gtk_window_set_geometry_hints(win, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  if (spec_.transparent) {
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_)))
      gtk_widget_set_visual(window_, rgba);
    gtk_widget_set_app_paintable(window_, TRUE);
  }
}

void PageWindow::update_transparency() {
  if (!spec_.transparent || page_stopped()) return;
  const bool composited = gdk_screen_is_composited(gtk_widget_get_screen(window_)) != FALSE;
  if (composited) {
    drop_mask();
    return;
  }
  masking_ = true;
  refresh_mask();
}

// Rebuilt at once, or when kMaskRefreshUs have passed since the last rebuild.
void PageWindow::schedule_mask() {
  if (!masking_ || mask_timer_ != 0) return;
  const gint64 wait_us = last_mask_us_ + kMaskRefreshUs - g_get_monotonic_time();
  if (wait_us <= 0) {
    refresh_mask();
    return;
  }
  mask_timer_ = g_timeout_add(
      static_cast<guint>(wait_us / 1000 + 1),
      [](gpointer self) -> gboolean {
        auto* window = static_cast<PageWindow*>(self);
        window->mask_timer_ = 0;
        window->refresh_mask();
        return G_SOURCE_REMOVE;
      },
      this);
}

// Without a compositor the RGBA visual shows black where the page is clear, so the window is cut
// to the pixels the page painted.
void PageWindow::refresh_mask() {
  if (!masking_ || !visible()) return;
  ++mask_rebuilds_;
  last_mask_us_ = g_get_monotonic_time();
  webkit_web_view_get_snapshot(
      bridge_->view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_TRANSPARENT_BACKGROUND, cancel_.get(),
      [](GObject* source, GAsyncResult* result, gpointer self) {
        GError* raw = nullptr;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &raw);
        const GErrorPtr error(raw);
        if (surface == nullptr) return;  // cancelled with the window, or nothing drawn yet
        auto* window = static_cast<PageWindow*>(self);
        std::unique_ptr<cairo_region_t, FreeWith<cairo_region_destroy>> painted(
            gdk_cairo_region_create_from_surface(surface));
        cairo_surface_destroy(surface);
        // An unchanged shape is not set again (the server would expose the window for nothing).
        const bool same = window->painted_ && cairo_region_equal(window->painted_.get(), painted.get()) != FALSE;
        window->painted_ = std::move(painted);
        if (window->masking_ && !same) window->apply_shapes();
      },
      this);
}

// Nothing shows while the window waits for its page's first frame; without a compositor only the
// page's painted pixels (none before the first snapshot); else the whole window. Click-through
// empties the input shape.
void PageWindow::apply_shapes() {
  GdkWindow* gdk = gtk_widget_get_window(window_);
  const std::unique_ptr<cairo_region_t, FreeWith<cairo_region_destroy>> empty(cairo_region_create());
  const cairo_region_t* shown = nullptr;
  if (covered_) {
    shown = empty.get();
  } else if (masking_) {
    shown = painted_ ? painted_.get() : empty.get();
  }
  set_x_shape(gdk, shown, ShapeKind::bounding);
  set_x_shape(gdk, click_through_ ? empty.get() : shown, ShapeKind::input);
}

void PageWindow::cover_until_first_frame() {
  covered_ = true;
  cover_timer_ = g_timeout_add(
      kFirstFrameWaitMs,
      [](gpointer self) -> gboolean {
        auto* window = static_cast<PageWindow*>(self);
        window->cover_timer_ = 0;
        window->uncover();
        return G_SOURCE_REMOVE;
      },
      this);
}

void PageWindow::uncover() {
  if (cover_timer_ != 0) g_source_remove(cover_timer_);
  cover_timer_ = 0;
  if (!covered_) return;
  covered_ = false;
  apply_shapes();
  if (first_frame_) first_frame_();
}

void PageWindow::on_frame_shown() {
  uncover();
  schedule_mask();
}

void PageWindow::show() {
  load_page();
  gtk_widget_show(window_);
  if (masking_) refresh_mask();
}

void PageWindow::hide() { gtk_widget_hide(window_); }

void PageWindow::focus() {
  if (!spec_.focusable) return;
  // Focus-stealing prevention compares X server times: the triggering event's, else the server's
  // own now (a monotonic clock reading would look like a stale request).
  guint32 time = gtk_get_current_event_time();
  if (time == GDK_CURRENT_TIME) {
    if (GdkWindow* gdk_window = gtk_widget_get_window(window_);
        gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window)) {
      time = gdk_x11_get_server_time(gdk_window);
    }
  }
  gtk_window_present_with_time(window(), time);
}

void PageWindow::move(PhysicalPosition position) {
  const int s = scale();
  const auto p = clamp_window_position(position);
  requested_position_ = PhysicalPosition{p.x / s * s, p.y / s * s};
  echo_deadline_us_ = g_get_monotonic_time() + kEchoWindowUs;
  gtk_window_move(window(), p.x / s, p.y / s);
}

void PageWindow::resize(PhysicalSize size) {
  const int s = scale();
  const auto clamped = clamp_window_size(size);
  const int w = static_cast<int>(clamped.width) / s;
  const int h = static_cast<int>(clamped.height) / s;
  requested_size_ = PhysicalSize{static_cast<std::uint32_t>(w * s), static_cast<std::uint32_t>(h * s)};
  echo_deadline_us_ = g_get_monotonic_time() + kEchoWindowUs;
  if (!spec_.resizable) gtk_widget_set_size_request(window_, w, h);
  gtk_window_resize(window(), w, h);
}

void PageWindow::set_keep_above(bool above) { gtk_window_set_keep_above(window(), above ? TRUE : FALSE); }

void PageWindow::set_click_through(bool ignore) {
  click_through_ = ignore;
  apply_shapes();
}

void PageWindow::unminimise() { gtk_window_deiconify(window()); }

void PageWindow::set_focusable(bool focusable) {
  spec_.focusable = focusable;
  gtk_window_set_accept_focus(window(), focusable ? TRUE : FALSE);
  gtk_window_set_focus_on_map(window(), focusable ? TRUE : FALSE);
}

void PageWindow::set_resizable(bool resizable) {
  spec_.resizable = resizable;
  gtk_window_set_resizable(window(), resizable ? TRUE : FALSE);
}

void PageWindow::set_on_all_workspaces(bool all) {
  if (all) {
    gtk_window_stick(window());
  } else {
    gtk_window_unstick(window());
  }
}

void PageWindow::set_extended_style(std::uint32_t style) {
  extended_style_ = style;
  const bool tool = (style & window_style::kToolWindow) != 0;
  gtk_window_set_skip_taskbar_hint(window(), tool ? TRUE : (spec_.skip_taskbar ? TRUE : FALSE));
  gtk_window_set_skip_pager_hint(window(), tool ? TRUE : FALSE);
  // A mapped window's type goes to the server too: a manager that reads it only at map time takes
  // it at the next show, and GDK sets it again whenever the window is realised.
  if (tool) gtk_window_set_type_hint(window(), GDK_WINDOW_TYPE_HINT_UTILITY);
  const bool takes_focus = (style & window_style::kNoActivate) == 0 && spec_.focusable;
  gtk_window_set_accept_focus(window(), takes_focus ? TRUE : FALSE);
  if (!takes_focus) gtk_window_set_focus_on_map(window(), FALSE);
  set_click_through((style & window_style::kTransparent) != 0);
}

void PageWindow::start_dragging() {
  // From here on the moves are the user's.
  requested_position_.reset();
  requested_size_.reset();
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  gint x = 0;
  gint y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  const guint32 time = gtk_get_current_event_time();
  end_page_press(GTK_WIDGET(bridge_->view()), pointer, time);
  gtk_window_begin_move_drag(window(), 1, x, y, time);
}

void PageWindow::popup(GtkWidget* menu) {
  gtk_menu_attach_to_widget(GTK_MENU(menu), window_, nullptr);
  open_menu(GTK_MENU(menu), std::nullopt, [menu] { gtk_widget_destroy(menu); });
}

PhysicalPosition PageWindow::outer_position() const {
  const int s = scale();
  GdkWindow* gdk = gtk_widget_get_window(window_);
  if (gdk != nullptr) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    return {frame.x * s, frame.y * s};
  }
  gint x = 0;
  gint y = 0;
  gtk_window_get_position(window(), &x, &y);
  return {x * s, y * s};
}

PhysicalSize PageWindow::outer_size() const {
  const int s = scale();
  GdkWindow* gdk = gtk_widget_get_window(window_);
  gint w = 0;
  gint h = 0;
  if (gdk != nullptr) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    w = frame.width;
    h = frame.height;
  } else {
    gtk_window_get_size(window(), &w, &h);
  }
  return {static_cast<std::uint32_t>(w * s), static_cast<std::uint32_t>(h * s)};
}

int PageWindow::scale() const { return std::max(1, gtk_widget_get_scale_factor(window_)); }
bool PageWindow::visible() const { return gtk_widget_get_visible(window_) != FALSE; }
bool PageWindow::focused() const { return gtk_window_is_active(window()) != FALSE; }
bool PageWindow::minimised() const {
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  return gdk_window != nullptr && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

void PageWindow::on_composited_changed(GtkWidget*, gpointer self) {
  static_cast<PageWindow*>(self)->update_transparency();
}

void PageWindow::on_map(GtkWidget*, gpointer self) {
  auto* window = static_cast<PageWindow*>(self);
  window->apply_shapes();
  window->refresh_mask();
}

// The shapes are set before the window is first mapped, so it never shows before its page.
void PageWindow::on_realize(GtkWidget*, gpointer self) { static_cast<PageWindow*>(self)->apply_shapes(); }

gboolean PageWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto* window = static_cast<PageWindow*>(self);
  const int s = window->scale();
  const PhysicalPosition position{event->x * s, event->y * s};
  const PhysicalSize size{static_cast<std::uint32_t>(event->width * s), static_cast<std::uint32_t>(event->height * s)};
  const gint64 now = g_get_monotonic_time();
  if (!window->echo_of_request(now)) {
    window->requested_position_.reset();
    window->requested_size_.reset();
  }
  const bool own_move = window->requested_position_.has_value();
  const bool own_resize = window->requested_size_.has_value();
  if (window->requested_position_ == position) window->requested_position_.reset();
  if (window->requested_size_ == size) window->requested_size_.reset();
  if (size != window->last_size_) window->schedule_mask();
  if (window->on_event_ && position != window->last_position_ && !own_move) {
    window->on_event_(WindowEvent{
        .label = window->spec_.label, .kind = WindowEventKind::moved, .position = position, .size = {}, .scale = 1.0});
  }
  if (window->on_event_ && size != window->last_size_ && !own_resize) {
    window->on_event_(WindowEvent{
        .label = window->spec_.label, .kind = WindowEventKind::resized, .position = {}, .size = size, .scale = 1.0});
  }
  window->last_position_ = position;
  window->last_size_ = size;
  return FALSE;
}

gboolean PageWindow::on_focus(GtkWidget*, GdkEventFocus* event, gpointer self) {
  auto* window = static_cast<PageWindow*>(self);
  const auto kind = event->in != 0 ? WindowEventKind::focused : WindowEventKind::unfocused;
  if (window->on_event_)
    window->on_event_(
        WindowEvent{.label = window->spec_.label, .kind = kind, .position = {}, .size = {}, .scale = 1.0});
  return FALSE;
}

// The shell decides what closing means (the windows are hidden, never destroyed by the user).
gboolean PageWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<PageWindow*>(self);
  if (window->on_event_) {
    window->on_event_(WindowEvent{.label = window->spec_.label,
                                  .kind = WindowEventKind::close_requested,
                                  .position = {},
                                  .size = {},
                                  .scale = 1.0});
  }
  return TRUE;
}

void PageWindow::on_scale(GObject*, GParamSpec*, gpointer self) {
  auto* window = static_cast<PageWindow*>(self);
  if (window->on_event_) {
    window->on_event_(WindowEvent{.label = window->spec_.label,
                                  .kind = WindowEventKind::scale_changed,
                                  .position = {},
                                  .size = {},
                                  .scale = static_cast<double>(window->scale())});
  }
}

}  // namespace pemo::platform::gtk
