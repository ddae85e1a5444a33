#include "gtk_host.hpp"

#include <atomic>
#include <future>

#include <gdk/gdkx.h>
#undef Status  // Xlib's macro; ours is platform::Status
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/diagnostics.hpp"
#include "gtk_clipboard.hpp"
#include "gtk_icons.hpp"
#include "gtk_menu.hpp"
#include "gtk_monitors.hpp"
#include "gtk_tray.hpp"
#include "gtk_window.hpp"
#include "url_opener.hpp"
#include "web_sandbox.hpp"
#include "webkit_scheme.hpp"
#include "x11_shortcuts.hpp"
#include "xdg_autostart.hpp"
#include "xdg_paths.hpp"

namespace pemo::platform::gtk {
namespace {

constexpr guint kWebProcessMemoryLimitMb = 200;

// Wakes the main loop when the host's queue has work: a source of our own that is ready from the
// moment a post sets its ready time, and drains the queue on the loop's next turn. Setting the
// ready time is safe from any thread and never runs anything on the caller.
gboolean dispatch_drain(GSource* source, GSourceFunc drain, gpointer host) {
  g_source_set_ready_time(source, -1);
  return drain(host);
}
GSourceFuncs kDrainFuncs{nullptr, nullptr, &dispatch_drain, nullptr, nullptr, nullptr};

class GtkHostImpl final : public GtkHost {
 public:
  explicit GtkHostImpl(GtkHostOptions options)
      : GtkHost(std::move(options.check_framework_command), [this] { g_source_set_ready_time(drain_, 0); }),
        options_(std::move(options)),
        drain_(g_source_new(&kDrainFuncs, sizeof(GSource))),
        menus_(std::make_unique<MenuRegistry>([this](std::string_view id) {
          if (const auto menu = handlers().menu) menu(id);
        })) {
    g_source_set_callback(
        drain_,
        [](gpointer self) -> gboolean {
          static_cast<GtkHostImpl*>(self)->main_queue().run_pending();
          return G_SOURCE_CONTINUE;
        },
        this, nullptr);
    g_source_set_ready_time(drain_, -1);
    g_source_attach(drain_, nullptr);
  }

  ~GtkHostImpl() override {
    close_main_queue();
    close_windows();
    g_source_destroy(drain_);
    g_source_unref(drain_);
  }

  void set_assets(AssetResolver resolver) override { assets_ = std::move(resolver); }

  Result<int> run(const std::vector<WindowSpec>& windows, std::function<void()> on_ready) override {
    if (!on_main_thread())
      return std::unexpected(std::string("run must be called on the thread that created the host"));
    // Trying bubblewrap takes a process start; it runs while WebKit sets up its context (the
    // display and GL), which the first page waits for as well.
    auto sandbox_usable = std::async(std::launch::async, [] { return web_sandbox_can_start(); });
    limit_web_process_memory();
    set_default_window_icons(options_.window_icons);
    context_ = make_context();
    sandbox_web_process(context_.get(), sandbox_usable.get());
    register_app_scheme(context_.get(), &assets_);
    for (const WindowSpec& spec : windows) {
      // Every window's page shares the first one's web process: one process for all our pages.
      WebKitWebView* related = windows_.empty() ? nullptr : windows_.front()->bridge().view();
      windows_.push_back(std::make_unique<PageWindow>(spec, context_.get(), related, bridge_callbacks(spec.label),
                                                      [this](const WindowEvent& e) {
                                                        if (const auto on_event = handlers().window_event) on_event(e);
                                                      }));
    }
    if (!quit_requested_.load()) {
      post_to_main([on_ready = std::move(on_ready)] {
        if (on_ready) on_ready();
      });
      // A quit asked for while the windows were made was posted before the loop ran: its
      // closure ends the loop on the first turn.
      gtk_main();
    }
    // The loop runs no more: the threads that still use the host are refused from here on, and
    // the windows stay until the application has joined them (close_windows).
    close_main_queue();
    return exit_code_.load();
  }

  // Any thread, a signal watcher's included, and before the loop runs.
  void exit(int code) override {
    exit_code_.store(code);
    quit_requested_.store(true);
    post_to_main([] {
      if (gtk_main_level() > 0) gtk_main_quit();
    });
  }

  void close_windows() override {
    shortcuts_.reset();
    tray_.reset();
    windows_.clear();
  }

  [[nodiscard]] bool has_window(std::string_view label) const override {
    return on_main([&]() -> Result<bool> { return find(label) != nullptr; }).value_or(false);
  }

  Status show(std::string_view label) override {
    return with_window(label, [](PageWindow& w) { w.show(); });
  }
  Status hide(std::string_view label) override {
    return with_window(label, [](PageWindow& w) { w.hide(); });
  }
  Status set_focus(std::string_view label) override {
    return with_window(label, [](PageWindow& w) { w.focus(); });
  }
  Status set_position(std::string_view label, PhysicalPosition position) override {
    return with_window(label, [&](PageWindow& w) { w.move(position); });
  }
  Status set_size(std::string_view label, PhysicalSize size) override {
    return with_window(label, [&](PageWindow& w) { w.resize(size); });
  }
  Status set_always_on_top(std::string_view label, bool on_top) override {
    return with_window(label, [&](PageWindow& w) { w.set_keep_above(on_top); });
  }
  Status set_ignore_cursor_events(std::string_view label, bool ignore) override {
    return with_window(label, [&](PageWindow& w) { w.set_click_through(ignore); });
  }
  [[nodiscard]] Result<PhysicalPosition> outer_position(std::string_view label) const override {
    return query(label, [](const PageWindow& w) { return w.outer_position(); });
  }
  [[nodiscard]] Result<PhysicalSize> outer_size(std::string_view label) const override {
    return query(label, [](const PageWindow& w) { return w.outer_size(); });
  }
  [[nodiscard]] Result<double> scale_factor(std::string_view label) const override {
    return query(label, [](const PageWindow& w) { return static_cast<double>(w.scale()); });
  }
  [[nodiscard]] Result<bool> is_visible(std::string_view label) const override {
    return query(label, [](const PageWindow& w) { return w.visible(); });
  }
  [[nodiscard]] Result<bool> is_focused(std::string_view label) const override {
    return query(label, [](const PageWindow& w) { return w.focused(); });
  }

  Status unminimise(std::string_view label) override {
    return with_window(label, [](PageWindow& w) { w.unminimise(); });
  }
  [[nodiscard]] Result<bool> is_minimised(std::string_view label) const override {
    return query(label, [](const PageWindow& w) { return w.minimised(); });
  }
  Status set_focusable(std::string_view label, bool focusable) override {
    return with_window(label, [&](PageWindow& w) { w.set_focusable(focusable); });
  }
  Status set_resizable(std::string_view label, bool resizable) override {
    return with_window(label, [&](PageWindow& w) { w.set_resizable(resizable); });
  }
  Status set_on_all_workspaces(std::string_view label, bool all) override {
    return with_window(label, [&](PageWindow& w) { w.set_on_all_workspaces(all); });
  }
  [[nodiscard]] Result<std::uint32_t> extended_style(std::string_view label) const override {
    return query(label, [](const PageWindow& w) { return w.extended_style(); });
  }
  Status set_extended_style(std::string_view label, std::uint32_t style) override {
    return with_window(label, [&](PageWindow& w) { w.set_extended_style(style); });
  }
  [[nodiscard]] Result<std::vector<Monitor>> monitors() const override {
    // Filled in place: g++ 12 misreads a vector moved out of the main-thread closure as freed twice.
    std::vector<Monitor> found;
    if (auto done = on_main([&]() -> Status {
          found = gdk_monitors();
          return {};
        });
        !done) {
      return std::unexpected(done.error());
    }
    return found;
  }
  [[nodiscard]] Result<std::optional<Monitor>> monitor_of(std::string_view label) const override {
    return query(label, [](const PageWindow& w) { return gdk_monitor_of(GTK_WIDGET(w.window())); });
  }

  Status popup_menu(std::string_view label, const std::vector<MenuItem>& items) override {
    return with_window(label, [&](PageWindow& w) {
      GtkWidget* menu = menus_->build(items);
      // The chosen entry is activated after the menu closes, so the menu goes one turn later.
      g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                         g_idle_add(
                             [](gpointer m) -> gboolean {
                               gtk_widget_destroy(GTK_WIDGET(m));
                               return G_SOURCE_REMOVE;
                             },
                             shell);
                       }),
                       nullptr);
      w.popup(menu);
    });
  }

  void emit_to_pages(std::string_view event, const std::string& payload_json) override {
    for (const auto& window : windows_) {
      // A page not yet ready keeps every event until it has subscribed.
      if (!window->bridge().ready() || page_listens(window->spec().label, event)) {
        window->bridge().emit(event, payload_json);
      }
    }
  }

  Status start_dragging(std::string_view label) override {
    return with_window(label, [](PageWindow& w) { w.start_dragging(); });
  }

  Status set_tray(const TrayIcon& icon) override {
    return on_main([&]() -> Status {
      if (!tray_) {
        tray_ = std::make_unique<Tray>(options_.identifier, *menus_, [this](TrayClick click) {
          if (const auto on_click = handlers().tray) on_click(click);
        });
      }
      return tray_->set(icon);
    });
  }
  Status set_menu_text(std::string_view id, std::string_view text) override {
    return on_main([&]() -> Status { return menus_->set_text(id, text); });
  }
  Status set_menu_checked(std::string_view id, bool checked) override {
    return on_main([&]() -> Status { return menus_->set_checked(id, checked); });
  }

  Status register_shortcut(std::string_view shortcut) override {
    return on_main([&]() -> Status { return shortcuts().register_shortcut(shortcut); });
  }
  Status unregister_all_shortcuts() override {
    return on_main([&]() -> Status { return shortcuts().unregister_all(); });
  }
  Status register_window_shortcut(std::string_view shortcut, std::uint64_t window) override {
    return on_main([&]() -> Status { return shortcuts().register_window_shortcut(shortcut, window); });
  }
  Status unregister_window_shortcut() override {
    return on_main([&]() -> Status { return shortcuts().unregister_window_shortcut(); });
  }

  [[nodiscard]] Result<bool> autostart_enabled() const override { return autostart().enabled(); }
  Status set_autostart(bool enabled) override { return autostart().set(enabled); }

  Status write_clipboard(std::string_view text) override {
    if (options_.write_clipboard) return options_.write_clipboard(text);
    return on_main([&]() -> Status { return write_clipboard_text(text); });
  }
  [[nodiscard]] Result<std::string> read_clipboard() const override {
    return on_main([]() -> Result<std::string> { return read_clipboard_text(); });
  }
  Status open_url(std::string_view url) override { return open_url_with_default_app(url); }

  [[nodiscard]] Result<std::filesystem::path> app_data_dir() const override {
    return xdg_app_data_dir(options_.identifier);
  }
  [[nodiscard]] Result<std::filesystem::path> local_data_dir() const override {
    return xdg_app_data_dir(options_.identifier);
  }

  void evaluate_script(std::string_view label, std::string body,
                       std::function<void(Result<std::string>)> done) override {
    post_to_main([this, label = std::string(label), body = std::move(body), done = std::move(done)]() mutable {
      PageWindow* window = find(label);
      if (window == nullptr) {
        done(std::unexpected(window_not_found_text(label)));
        return;
      }
      window->bridge().evaluate(body, std::move(done));
    });
  }

  [[nodiscard]] Result<bool> page_stopped(std::string_view label) const override {
    return query(label, [](const PageWindow& w) { return w.page_stopped(); });
  }

  [[nodiscard]] Result<ShapeMask> shape_mask(std::string_view label) const override {
    return query(label, [](const PageWindow& w) {
      return ShapeMask{
          .masked = w.shape_masked(), .rebuilds = w.mask_rebuilds(), .awaiting_first_frame = w.awaiting_first_frame()};
    });
  }

  [[nodiscard]] Result<unsigned long> x_window(std::string_view label) const override {
    return on_main([&]() -> Result<unsigned long> {
      const PageWindow* window = find(label);
      if (window == nullptr) return std::unexpected(window_not_found_text(label));
      GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window->window()));
      if (gdk == nullptr) return std::unexpected("the window " + std::string(label) + " has never been shown");
      return static_cast<unsigned long>(gdk_x11_window_get_xid(gdk));
    });
  }

 private:
  GObjectPtr<WebKitWebContext> make_context() {
    auto data = xdg_app_data_dir(options_.identifier);
    auto cache = xdg_cache_dir(options_.identifier);
    if (!data || !cache) {
      core::diagnostic("Host", "no application-data folder; page storage lasts only for this run");
      return adopt(webkit_web_context_new_ephemeral());
    }
    const std::string data_dir = (*data / "webview").string();
    const std::string cache_dir = (*cache / "webview").string();
    const auto manager = adopt(WEBKIT_WEBSITE_DATA_MANAGER(
        g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.c_str(), "base-cache-directory",
                     cache_dir.c_str(), nullptr)));
    auto context = adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
    // Our own small embedded pages: no page cache, and memory given back early.
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
  }

  // Our pages need far less than WebKit's default budget (a share of the machine's memory); past
  // these thresholds the web process frees its caches. Set before the first web process starts.
  static void limit_web_process_memory() {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, kWebProcessMemoryLimitMb);
    // Strict first: WebKit refuses a conservative threshold that is not below the strict one, and
    // the default strict threshold is lower than our conservative one.
    webkit_memory_pressure_settings_set_strict_threshold(settings, 0.75);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, 0.5);
    webkit_website_data_manager_set_memory_pressure_settings(settings);
    webkit_memory_pressure_settings_free(settings);
  }

  // The web process runs in WebKit's bubblewrap sandbox, which leaves it only the folders WebKit
  // itself binds (the website data among them); where it cannot start, the pages still run.
  static void sandbox_web_process(WebKitWebContext* context, const Status& usable) {
    if (!usable) {
      core::diagnostic("Host", "the web pages run without a sandbox: " + usable.error());
      return;
    }
    webkit_web_context_set_sandbox_enabled(context, TRUE);
  }

  PageBridge::Callbacks bridge_callbacks(const std::string& label) {
    return PageBridge::Callbacks{
        .invoke =
            [this, label](std::string command, std::optional<std::string> args, Responder respond) {
              route_page_call(PageCall{std::move(command), std::move(args), label}, respond);
            },
        .ready =
            [this, label] {
              if (options_.on_page_ready) options_.on_page_ready(label);
            },
        .stopped = {},  // the window puts up its notice
        // A window's first frame (or the end of the wait for it): the pages of windows hidden at
        // start load now, after the first window's page has what it needs for its first frame.
        .frame = [this] { load_hidden_pages(); },
    };
  }

  void load_hidden_pages() {
    for (const auto& window : windows_) window->load_page();
  }

  [[nodiscard]] PageWindow* find(std::string_view label) const {
    for (const auto& w : windows_) {
      if (w->spec().label == label) return w.get();
    }
    return nullptr;
  }

  // The closure's answer, or why it has none (the loop has stopped, or it threw).
  template <class F>
  auto on_main(F f) const -> decltype(f()) {
    std::optional<decltype(f())> out;
    if (auto ran = const_cast<GtkHostImpl*>(this)->call_on_main([&] { out.emplace(f()); }); !ran) {
      return std::unexpected(ran.error());
    }
    return std::move(*out);
  }

  template <class F>
  Status with_window(std::string_view label, F f) {
    return on_main([&]() -> Status {
      PageWindow* window = find(label);
      if (window == nullptr) return std::unexpected(window_not_found_text(label));
      f(*window);
      return {};
    });
  }

  template <class F>
  auto query(std::string_view label, F f) const -> Result<decltype(f(std::declval<const PageWindow&>()))> {
    using T = decltype(f(std::declval<const PageWindow&>()));
    return on_main([&]() -> Result<T> {
      const PageWindow* window = find(label);
      if (window == nullptr) return std::unexpected(window_not_found_text(label));
      return f(*window);
    });
  }

  X11Shortcuts& shortcuts() {
    if (!shortcuts_) {
      shortcuts_ = std::make_unique<X11Shortcuts>([this](std::string_view text, ShortcutState state) {
        if (const auto on_shortcut = handlers().shortcut) on_shortcut(text, state);
      });
    }
    return *shortcuts_;
  }

  [[nodiscard]] XdgAutostart autostart() const {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Login starts the program through its launcher (libexec/<name> has <name> one folder up).
    if (const auto launcher = exe.parent_path().parent_path() / exe.filename();
        exe.parent_path().filename() == "libexec" && std::filesystem::exists(launcher, ec)) {
      exe = launcher;
    }
    AutostartIcon icon{xdg_icon_file(options_.identifier), {}};
    if (!options_.window_icons.empty()) icon.png = options_.window_icons.back();
    return XdgAutostart(xdg_autostart_dir() / (options_.identifier + ".desktop"), options_.product_name, exe,
                        std::move(icon));
  }

  GtkHostOptions options_;
  GSource* drain_;
  AssetResolver assets_;
  GObjectPtr<WebKitWebContext> context_;
  std::vector<std::unique_ptr<PageWindow>> windows_;
  std::unique_ptr<MenuRegistry> menus_;
  std::unique_ptr<Tray> tray_;
  std::unique_ptr<X11Shortcuts> shortcuts_;
  std::atomic<int> exit_code_{0};
  std::atomic<bool> quit_requested_{false};
};

}  // namespace

GtkHost::~GtkHost() = default;

Result<std::unique_ptr<GtkHost>> GtkHost::create(GtkHostOptions options) {
  // Global shortcuts, window positions and input counts need X11; on Wayland this runs on XWayland.
  gdk_set_allowed_backends("x11");
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    const char* display = g_getenv("DISPLAY");
    return std::unexpected(std::string("cannot open the X11 display") +
                           (display != nullptr ? std::string(" ") + display : ""));
  }
  return std::unique_ptr<GtkHost>(new GtkHostImpl(std::move(options)));
}

Result<std::unique_ptr<Host>> make_gtk_host(GtkHostOptions options) {
  auto host = GtkHost::create(std::move(options));
  if (!host) return std::unexpected(host.error());
  return std::unique_ptr<Host>(std::move(*host));
}

}  // namespace pemo::platform::gtk
