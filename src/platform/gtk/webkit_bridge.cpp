#include "webkit_bridge.hpp"

#include <memory>
#include <mutex>
#include <utility>

#include "core/diagnostics.hpp"
#include "core/json_parse.hpp"
#include "core/json_write.hpp"
#include "core/unicode.hpp"
#include "main_context.hpp"
#include "platform/host_base.hpp"
#include "webkit_scheme.hpp"

namespace pemo::platform::gtk {

extern const std::string_view kIpcPageScript;
extern const std::string_view kIpcWorldScript;

namespace {

constexpr std::size_t kMaxQueuedEvents = 4096;
// The isolated script world that alone holds the channel to the host.
constexpr const char* kBridgeWorld = "pemo-bridge";
constexpr std::string_view kSubframeRefused = "the program's commands answer only the top frame of its own pages";
// The events of one turn of the main loop as a JSON array of [name, payload text] pairs.
constexpr const char* kDeliverBody =
    "const ipc = window.__PEMO_IPC__; if (ipc) for (const [event, payload] of JSON.parse(batch)) "
    "ipc.__deliver(event, payload);";

// The page's pending promise for one command. It is answered and released on the main thread,
// even when the command's responder is dropped unanswered on another thread.
class ReplySlot {
 public:
  ReplySlot(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(retain(context)) {}
  ReplySlot(const ReplySlot&) = delete;
  ReplySlot& operator=(const ReplySlot&) = delete;
  ~ReplySlot() {
    if (reply_ == nullptr) return;
    auto* reply = reply_;
    auto* context = context_.release();
    post_to_main_context([reply, context] {
      send_on_main(reply, context, std::unexpected(std::string("the command ended without an answer")));
      g_object_unref(context);
    });
  }

  void answer(PageAnswer answer) {
    WebKitScriptMessageReply* reply = nullptr;
    {
      const std::lock_guard lock(mutex_);
      reply = std::exchange(reply_, nullptr);
    }
    if (reply == nullptr) return;
    auto context = std::shared_ptr<JSCContext>(context_.release(), [](JSCContext* c) { post_unref(c); });
    post_to_main_context([reply, context, answer = std::move(answer)]() mutable {
      send_on_main(reply, context.get(), std::move(answer));
    });
  }

 private:
  static void post_unref(JSCContext* c) {
    post_to_main_context([c] { g_object_unref(c); });
  }
  static void send_on_main(WebKitScriptMessageReply* reply, JSCContext* context, PageAnswer answer) {
    std::string envelope;
    if (answer) {
      envelope = "{\"ok\":" + (answer->empty() ? std::string("null") : *answer) + "}";
    } else {
      envelope = "{\"err\":";
      core::json::append_quoted(envelope, answer.error());
      envelope += "}";
    }
    if (g_utf8_validate(envelope.data(), static_cast<gssize>(envelope.size()), nullptr) == FALSE) {
      envelope = core::unicode::to_valid_utf8(envelope);
    }
    const auto value = adopt(jsc_value_new_string(context, envelope.c_str()));
    webkit_script_message_reply_return_value(reply, value.get());
    webkit_script_message_reply_unref(reply);
  }

  std::mutex mutex_;
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
};

std::string quoted(std::string_view text) {
  std::string out;
  core::json::append_quoted(out, text);
  return out;
}

// The script with its names in capitals filled in, each as a JavaScript literal.
std::string fill_in(std::string_view script, std::string_view label) {
  const std::pair<std::string_view, std::string> names[] = {
      {"__PEMO_WINDOW_LABEL__", quoted(label)},
      {"__PEMO_REQUEST_EVENT__", quoted("pemo-bridge-request")},
      {"__PEMO_REPLY_EVENT__", quoted("pemo-bridge-reply")},
      {"__PEMO_MAX_MESSAGE__", std::to_string(kMaxPageMessageBytes)},
      {"__PEMO_TOO_LARGE__", quoted(kPageMessageTooLarge)},
      {"__PEMO_SUBFRAME_REFUSED__", quoted(kSubframeRefused)},
  };
  std::string out(script);
  for (const auto& [name, value] : names) {
    for (auto at = out.find(name); at != std::string::npos; at = out.find(name, at + value.size()))
      out.replace(at, name.size(), value);
  }
  return out;
}

void add_script(WebKitUserContentManager* content, const std::string& source, WebKitUserContentInjectedFrames frames,
                const char* world) {
  const std::string pattern = pages_url_pattern();
  const char* allow[] = {pattern.c_str(), nullptr};
  constexpr auto at_start = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  WebKitUserScript* script =
      world == nullptr ? webkit_user_script_new(source.c_str(), frames, at_start, allow, nullptr)
                       : webkit_user_script_new_for_world(source.c_str(), frames, at_start, world, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

PageBridge::PageBridge(std::string label, WebKitWebContext* context, WebKitWebView* related, Callbacks callbacks)
    : label_(std::move(label)),
      callbacks_(std::move(callbacks)),
      content_(adopt(webkit_user_content_manager_new())),
      cancel_(adopt(g_cancellable_new())) {
  // The page's world gets the IPC object in its top frame only; the channel to the host lives in
  // an isolated world no page script can reach, so a sub-frame of any origin cannot post to it.
  add_script(content_.get(), fill_in(kIpcPageScript, label_), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, nullptr);
  add_script(content_.get(), fill_in(kIpcWorldScript, label_), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, kBridgeWorld);
  g_signal_connect(content_.get(), "script-message-with-reply-received::pemo", G_CALLBACK(&PageBridge::on_message),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(), "pemo", kBridgeWorld);

  auto* view = WEBKIT_WEB_VIEW(related != nullptr ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                                 "user-content-manager", content_.get(), nullptr)
                                                  : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                                 "user-content-manager", content_.get(), nullptr));
  view_ = GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
  const GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(view_.get(), &clear);
  WebKitSettings* settings = webkit_web_view_get_settings(view_.get());
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  g_signal_connect(view_.get(), "decide-policy", G_CALLBACK(&PageBridge::on_decide_policy), this);
  g_signal_connect(view_.get(), "load-changed", G_CALLBACK(&PageBridge::on_load_changed), this);
  g_signal_connect(view_.get(), "web-process-terminated", G_CALLBACK(&PageBridge::on_web_process_terminated), this);
}

PageBridge::~PageBridge() {
  if (reload_timer_ != 0) g_source_remove(reload_timer_);
  if (flush_source_ != 0) g_source_remove(flush_source_);
  g_cancellable_cancel(cancel_.get());
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  g_signal_handlers_disconnect_by_data(content_.get(), this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content_.get(), "pemo", kBridgeWorld);
}

void PageBridge::load(std::string_view page) {
  load_requested_ = true;
  const std::string uri = std::string(pages_origin()) + "/" + std::string(page);
  webkit_web_view_load_uri(view_.get(), uri.c_str());
}

gboolean PageBridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                gpointer self) {
  auto* bridge = static_cast<PageBridge*>(self);
  auto slot = std::make_shared<ReplySlot>(reply, jsc_value_get_context(value));
  Responder respond = [slot](PageAnswer answer) { slot->answer(std::move(answer)); };
  const char* uri = webkit_web_view_get_uri(bridge->view_.get());
  if (uri == nullptr || !is_pages_url(uri)) {
    respond(std::unexpected(std::string("IPC is accepted only from the application's own pages")));
    return TRUE;
  }
  if (!jsc_value_is_string(value)) {
    respond(std::unexpected(std::string("malformed IPC message")));
    return TRUE;
  }
  const GCharPtr text(jsc_value_to_string(value));
  const std::string_view message = text ? std::string_view(text.get()) : std::string_view();
  if (message.size() > kMaxPageMessageBytes) {
    respond(std::unexpected(std::string(kPageMessageTooLarge)));
    return TRUE;
  }
  bridge->handle_message(message, std::move(respond));
  return TRUE;
}

void PageBridge::handle_message(std::string_view text, Responder respond) {
  auto message = core::json::parse(text);
  if (!message || !message->is_object()) {
    respond(std::unexpected(std::string("malformed IPC message")));
    return;
  }
  const auto kind = message->find("kind");
  if (kind != message->end() && *kind == "ready") {
    mark_ready();
    respond(std::string("null"));
    return;
  }
  if (kind != message->end() && *kind == "frame") {
    if (callbacks_.frame) callbacks_.frame();
    respond(std::string("null"));
    return;
  }
  if (kind != message->end() && *kind == "subframe") {
    core::diagnostic("Host", "refused the program's commands to a sub-frame of the " + label_ + " window");
    respond(std::string("null"));
    return;
  }
  const auto command = message->find("command");
  const auto args = message->find("args");
  if (kind == message->end() || *kind != "invoke" || command == message->end() || !command->is_string() ||
      args == message->end() || !args->is_string()) {
    respond(std::unexpected(std::string("malformed IPC message")));
    return;
  }
  callbacks_.invoke(command->get<std::string>(), args->get<std::string>(), std::move(respond));
}

void PageBridge::mark_ready() {
  ready_ = true;
  while (!queue_.empty()) {
    auto [event, payload] = std::move(queue_.front());
    queue_.pop_front();
    deliver(event, payload);
  }
  if (callbacks_.ready) callbacks_.ready();
}

void PageBridge::emit(std::string_view event, std::string_view payload_json) {
  if (stopped()) return;
  if (ready_) {
    deliver(event, payload_json);
    return;
  }
  if (queue_.size() == kMaxQueuedEvents) {
    queue_.pop_front();
    if (!overflow_reported_)
      core::diagnostic("Host", "the " + label_ + " page is not ready; dropping its oldest events");
    overflow_reported_ = true;
  }
  queue_.emplace_back(event, payload_json);
}

// Events handed over in one turn of the main loop (a pass of the companion loop sends several)
// reach the page in one call at its end: each call is a round trip to the web process.
void PageBridge::deliver(std::string_view event, std::string_view payload_json) {
  outgoing_.emplace_back(core::unicode::to_valid_utf8(event),
                         core::unicode::to_valid_utf8(payload_json.empty() ? std::string_view("null") : payload_json));
  if (flush_source_ != 0) return;
  flush_source_ = g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer self) -> gboolean {
        auto* bridge = static_cast<PageBridge*>(self);
        bridge->flush_source_ = 0;
        bridge->flush_outgoing();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void PageBridge::flush_outgoing() {
  const auto events = std::exchange(outgoing_, {});
  const char* uri = webkit_web_view_get_uri(view_.get());
  if (events.empty() || uri == nullptr || !is_pages_url(uri)) return;
  core::json::Writer batch;
  batch.begin_array();
  for (const auto& [name, payload] : events) batch.begin_array().string(name).string(payload).end_array();
  batch.end_array();
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert_value(&args, "batch", g_variant_new_string(batch.text().c_str()));
  webkit_web_view_call_async_javascript_function(
      view_.get(), kDeliverBody, -1, g_variant_dict_end(&args), nullptr, nullptr, cancel_.get(),
      [](GObject* source, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        if (JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error)) {
          g_object_unref(value);
        }
        if (error != nullptr) g_error_free(error);
      },
      nullptr);
}

void PageBridge::evaluate(const std::string& body, std::function<void(Result<std::string>)> done) {
  auto* pending = new std::function<void(Result<std::string>)>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view_.get(), body.c_str(), -1, nullptr, nullptr, nullptr, cancel_.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<std::function<void(Result<std::string>)>> finish(
            static_cast<std::function<void(Result<std::string>)>*>(data));
        GError* raw = nullptr;
        const auto value =
            adopt(webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &raw));
        const GErrorPtr error(raw);
        if (error) {
          (*finish)(std::unexpected(std::string(error->message)));
          return;
        }
        const GCharPtr json(value ? jsc_value_to_json(value.get(), 0) : nullptr);
        (*finish)(std::string(json ? json.get() : "undefined"));
      },
      pending);
}

gboolean PageBridge::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer self) {
  auto* bridge = static_cast<PageBridge*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri != nullptr && is_pages_url(uri)) {
    webkit_policy_decision_use(decision);
  } else {
    // Links, scripts and dropped files alike: the window stays on the program's own pages.
    core::diagnostic("Host", "refused a navigation of the " + bridge->label_ + " window away from the application");
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

void PageBridge::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  // A new document has to subscribe again before it receives events.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<PageBridge*>(self)->ready_ = false;
}

void PageBridge::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
  auto* bridge = static_cast<PageBridge*>(self);
  bridge->ready_ = false;
  if (bridge->reload_timer_ != 0) return;  // already waiting to reload
  const auto pause = bridge->crashes_.on_ended(g_get_monotonic_time() / 1000);
  if (!pause) {
    core::diagnostic("Host", "the " + bridge->label_ + " page's web process ended " +
                                 std::to_string(CrashReload::kReloadsPerMinute + 1) +
                                 " times within a minute; the page stays stopped");
    if (bridge->callbacks_.stopped) bridge->callbacks_.stopped();
    return;
  }
  core::diagnostic("Host", "the " + bridge->label_ + " page's web process ended; reloading it in " +
                               std::to_string(pause->count()) + " ms");
  bridge->reload_timer_ = g_timeout_add(
      static_cast<guint>(pause->count()),
      [](gpointer data) -> gboolean {
        static_cast<PageBridge*>(data)->reload_after_crash();
        return G_SOURCE_REMOVE;
      },
      bridge);
}

void PageBridge::reload_after_crash() {
  reload_timer_ = 0;
  // Reloaded rather than loaded anew: a crashed view ignores a new load of its own address.
  webkit_web_view_reload(view_.get());
}

}  // namespace pemo::platform::gtk
