// One window's page and its bridge to the back end: the web view with its own content manager,
// the injected IPC scripts, the reply-capable message handler for commands (in an isolated world,
// reached from the top frame only), event delivery to a fixed page function (queued until the page
// says its bridge is ready), and the navigation policy that keeps the view on the program's own
// origin.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"
#include "platform/crash_reload.hpp"
#include "platform/host.hpp"

namespace pemo::platform::gtk {

class PageBridge {
 public:
  struct Callbacks {
    // A command from the program's own page; the responder may be called once, from any thread.
    std::function<void(std::string command, std::optional<std::string> args_json, Responder respond)> invoke;
    // The page has subscribed what it needs; queued events have been handed over.
    std::function<void()> ready;
    // The page's web process ended too often and the page stays stopped.
    std::function<void()> stopped;
    // The page shows a new frame (told by the page, a few times a second at most).
    std::function<void()> frame;
  };

  // `related`: a view whose web process this one shares (none for the first).
  PageBridge(std::string label, WebKitWebContext* context, WebKitWebView* related, Callbacks callbacks);
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;
  ~PageBridge();

  [[nodiscard]] WebKitWebView* view() const { return view_.get(); }
  void load(std::string_view page);
  // Whether load has been called: a window's page may be loaded later than its view is made.
  [[nodiscard]] bool load_requested() const { return load_requested_; }
  // Hands the event to the page now, or keeps it until the page's ready signal.
  void emit(std::string_view event, std::string_view payload_json);
  [[nodiscard]] bool ready() const { return ready_; }
  [[nodiscard]] bool stopped() const { return crashes_.stopped(); }
  // Runs an async function body in the page and answers with its result as JSON text.
  void evaluate(const std::string& body, std::function<void(Result<std::string>)> done);

 private:
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  void handle_message(std::string_view text, Responder respond);
  void deliver(std::string_view event, std::string_view payload_json);
  void flush_outgoing();
  void mark_ready();
  void reload_after_crash();

  std::string label_;
  Callbacks callbacks_;
  GObjectPtr<WebKitUserContentManager> content_;
  GObjectPtr<WebKitWebView> view_;
  GObjectPtr<GCancellable> cancel_;
  bool ready_ = false;
  bool load_requested_ = false;
  std::deque<std::pair<std::string, std::string>> queue_;
  bool overflow_reported_ = false;
  CrashReload crashes_;
  guint reload_timer_ = 0;
  // Events waiting for the end of this turn of the main loop, and the source that sends them.
  std::vector<std::pair<std::string, std::string>> outgoing_;
  guint flush_source_ = 0;
};

}  // namespace pemo::platform::gtk
