// One window of the program: an undecorated GTK window holding its page, transparent where the
// page paints nothing. With a compositing manager the RGBA visual does it; without one the window
// is cut to the page's painted pixels with an X shape mask, rebuilt when the page shows a new frame
// or the window changes size. A window shown at start is mapped at once (a page in an unmapped
// view neither draws nor runs its animation frames) but cut to nothing until its page shows its
// first frame, so no empty window is ever seen. A window hidden at start loads its page when first
// shown or when the host asks for it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"
#include "platform/host.hpp"
#include "webkit_bridge.hpp"

namespace pemo::platform::gtk {

class PageWindow {
 public:
  using EventSink = std::function<void(const WindowEvent&)>;
  PageWindow(WindowSpec spec, WebKitWebContext* context, WebKitWebView* related, PageBridge::Callbacks bridge,
             EventSink on_event);
  PageWindow(const PageWindow&) = delete;
  PageWindow& operator=(const PageWindow&) = delete;
  ~PageWindow();

  [[nodiscard]] const WindowSpec& spec() const { return spec_; }
  [[nodiscard]] PageBridge& bridge() { return *bridge_; }
  [[nodiscard]] GtkWindow* window() const { return GTK_WINDOW(window_); }

  void show();
  void hide();
  void focus();
  void move(PhysicalPosition position);
  void resize(PhysicalSize size);
  void set_keep_above(bool above);
  void set_click_through(bool ignore);
  void unminimise();
  void set_focusable(bool focusable);
  void set_resizable(bool resizable);
  void set_on_all_workspaces(bool all);
  // Maps the extended style bits: transparent = empty input shape, no-activate = never focused,
  // tool window = utility window without task-bar or pager entry.
  void set_extended_style(std::uint32_t style);
  [[nodiscard]] std::uint32_t extended_style() const { return extended_style_; }
  void start_dragging();
  void popup(GtkWidget* menu);

  [[nodiscard]] PhysicalPosition outer_position() const;
  [[nodiscard]] PhysicalSize outer_size() const;
  [[nodiscard]] int scale() const;
  [[nodiscard]] bool visible() const;
  [[nodiscard]] bool focused() const;
  [[nodiscard]] bool minimised() const;
  [[nodiscard]] bool shape_masked() const { return masking_; }
  // Snapshots of the page taken for the shape mask so far.
  [[nodiscard]] std::uint64_t mask_rebuilds() const { return mask_rebuilds_; }
  // Shown, but cut to nothing while its page has not yet shown a frame.
  [[nodiscard]] bool awaiting_first_frame() const { return covered_; }
  [[nodiscard]] bool page_stopped() const { return bridge_->stopped(); }
  // Loads the window's page unless that was done already.
  void load_page();

 private:
  void configure_window();
  void update_transparency();
  void refresh_mask();
  void schedule_mask();
  void apply_shapes();
  void cover_until_first_frame();
  void uncover();
  void on_frame_shown();
  PageBridge::Callbacks with_window_callbacks(PageBridge::Callbacks callbacks);
  void show_stop_notice();
  void drop_mask();
  static void on_composited_changed(GtkWidget* widget, gpointer self);
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
  static gboolean on_focus(GtkWidget* widget, GdkEventFocus* event, gpointer self);
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void on_scale(GObject* object, GParamSpec* spec, gpointer self);
  static void on_map(GtkWidget* widget, gpointer self);
  static void on_realize(GtkWidget* widget, gpointer self);

  WindowSpec spec_;
  EventSink on_event_;
  // Told once: the page showed its first frame, or the wait for it ended (the host's `frame`).
  std::function<void()> first_frame_;
  std::unique_ptr<PageBridge> bridge_;
  GtkWidget* window_ = nullptr;
  GObjectPtr<GCancellable> cancel_;
  bool masking_ = false;
  guint mask_timer_ = 0;
  gint64 last_mask_us_ = 0;
  std::uint64_t mask_rebuilds_ = 0;
  bool covered_ = false;
  guint cover_timer_ = 0;
  bool click_through_ = false;
  std::uint32_t extended_style_ = 0;
  std::unique_ptr<cairo_region_t, FreeWith<cairo_region_destroy>> painted_;
  PhysicalPosition last_position_{};
  PhysicalSize last_size_{};
  // The program's own move and resize, whose configure echoes (late, maybe shifted by the window
  // manager) are not the user's: swallowed until the requested value shows or the time is up.
  std::optional<PhysicalPosition> requested_position_;
  std::optional<PhysicalSize> requested_size_;
  gint64 echo_deadline_us_ = 0;
  [[nodiscard]] bool echo_of_request(gint64 now_us) const { return now_us <= echo_deadline_us_; }
};

}  // namespace pemo::platform::gtk
