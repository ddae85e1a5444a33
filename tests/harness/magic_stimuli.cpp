// The harness's read-backs of what the in-place optimizer leaves on the desktop: the text of the
// focused box in the window in front, the clipboard's text, and the shortcuts typed into the
// application in front, so a scenario shows a write-back, a clipboard fallback or a refused
// target (nothing typed) in its output. With --chat-mock, the stimuli that script the model the
// casts talk to and show what reached it.
#include <chrono>
#include <future>

#include "core/json_parse.hpp"
#include "core/json_read.hpp"
#include "core/json_record.hpp"
#include "core/json_write.hpp"
#include "harness/harness_session.hpp"

namespace pemo::harness {

namespace json = core::json;

namespace {

struct ChatReplyArg {
  std::vector<std::string> pieces;
  bool held = false;
  std::optional<std::uint16_t> status;
  std::string body;
  std::optional<std::uint32_t> crumbs;
  std::uint32_t utf16_units = 0;
};

const json::RecordFields<ChatReplyArg>& describe(std::type_identity<ChatReplyArg>) {
  using R = ChatReplyArg;
  static const json::RecordFields<R> f{
      "ChatReply",
      {json::defaulted("pieces", &R::pieces), json::defaulted("held", &R::held), json::field("status", &R::status),
       json::defaulted("body", &R::body), json::field("crumbs", &R::crumbs),
       json::defaulted("utf16Units", &R::utf16_units)}};
  return f;
}

// What a scenario reads of a request: where it went, the model, the key it carried and the user's
// message (the last one the request carries); the rest (system prompts) belongs to the engine's
// own tests.
constexpr std::string_view kBearer = "Bearer ";

void write_request(json::Writer& w, const test::RecordedRequest& request) {
  const auto body = json::parse(request.body);
  const bool object = body && body->is_object();
  std::optional<std::string> model;
  std::optional<std::string> user;
  if (object && body->contains("model") && (*body)["model"].is_string()) model = (*body)["model"].get<std::string>();
  if (object && body->contains("messages") && (*body)["messages"].is_array()) {
    for (const auto& message : (*body)["messages"]) {
      if (message.is_object() && message.value("role", "") == "user" && message.contains("content") &&
          message["content"].is_string())
        user = message["content"].get<std::string>();
    }
  }
  std::optional<std::string> key = request.header("Authorization");
  if (key && key->starts_with(kBearer)) key->erase(0, kBearer.size());
  w.begin_object().key("path").string(request.target).key("model").optional_string(model);
  w.key("key").optional_string(key).key("user").optional_string(user).end_object();
}

}  // namespace

void HarnessSession::register_magic_stimuli() {
  // {"focused_text":true}: {"text":…}, the current text of the element `focused_element` gave
  // the focus (a write into it shows); null when nothing holds the focus or it has no text.
  stimuli_["focused_text"] = [this](const json::Value&) {
    const auto element = accessibility_.focused_element();
    const auto text = element ? element->text(std::string::npos) : std::nullopt;
    json::Writer w;
    w.begin_object().key("desktop").string("focused_text").key("text").optional_string(text);
    return w.end_object().take();
  };
  // {"clipboard":true}: {"text":…}, what the program's clipboard holds (its host's), or the
  // error a `fail` of "read_clipboard" gives.
  stimuli_["clipboard"] = [this](const json::Value&) {
    const auto text = host_.read_clipboard();
    if (!text) return error_line("clipboard: " + text.error());
    return json::Writer()
        .begin_object()
        .key("desktop")
        .string("clipboard")
        .key("text")
        .string(*text)
        .end_object()
        .take();
  };
  // {"chords":true}: {"chords":["Ctrl+A","Ctrl+C"]}, the shortcuts the selection capture typed
  // into the application in front so far, in order.
  stimuli_["chords"] = [this](const json::Value&) {
    json::Writer w;
    w.begin_object().key("desktop").string("chords").key("chords").begin_array();
    for (const auto& name : selection_.chord_names()) w.string(name);
    return w.end_array().end_object().take();
  };
  // {"copy_answer":"…"}: the application in front answers Ctrl+A, Ctrl+C by copying this text,
  // as one that shows nothing to accessibility still does (null: it ignores the shortcut).
  stimuli_["copy_answer"] = [this](const json::Value& v) {
    if (!v.is_null() && !v.is_string()) return error_line("copy_answer: a text or null");
    selection_.set_copy_answer(v.is_null() ? std::nullopt : std::optional(v.get<std::string>()));
    return desktop_answer("copy_answer", json::Value::object());
  };
  // {"user_clipboard":"…"}: another program puts this text on the clipboard the selection capture
  // keeps and puts back; {"user_clipboard":true} → {"text":…,"restores":N}, its text now and how
  // many times a capture put a kept clipboard back.
  stimuli_["user_clipboard"] = [this](const json::Value& v) {
    if (v.is_string()) selection_.set_clipboard_text(v.get<std::string>());
    const auto [text, restores] = selection_.clipboard_and_restores();
    json::Writer w;
    w.begin_object().key("desktop").string("user_clipboard").key("text").optional_string(text);
    return w.key("restores").i64(restores).end_object().take();
  };
  // {"settle":true}: serves the main queue until every task the program runs has ended (a cast
  // with its capture and delivery), without moving the clock; the events print before the answer.
  stimuli_["settle"] = [this](const json::Value&) {
    if (runtime_ == nullptr) return error_line("settle: the clock is the system's in this mode");
    auto idle = std::async(std::launch::async, [this] { runtime_->wait_idle(); });
    if (!pump_until([&] { return idle.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }))
      return error_line("settle: the program's tasks did not end within 10 s");
    return desktop_answer("settle", json::Value::object());
  };
  register_chat_stimuli();
}

void HarnessSession::register_chat_stimuli() {
  const auto without_mock = [](const std::string& name) {
    return error_line(name + ": the harness runs without --chat-mock");
  };
  // {"chat_reply":{"pieces":["…"],"held":bool}}: the next request gets these streamed deltas
  // (held: once `chat_release` comes; "utf16Units":N: their text cut every N UTF-16 units instead,
  // as a JavaScript server sends it); {"chat_reply":{"status":N,"body":"…"}}: a failure;
  // {"chat_reply":{"crumbs":N}}: N one-character deltas, the digits 0 to 9 over and over.
  stimuli_["chat_reply"] = [this, without_mock](const json::Value& v) {
    if (!chat_) return without_mock("chat_reply");
    auto arg = json::read_value<ChatReplyArg>(v);
    if (!arg) return error_line("chat_reply: " + arg.error());
    if (arg->status) {
      chat_->queue_failure(*arg->status, arg->body);
    } else if (arg->crumbs) {
      chat_->queue_crumbs(*arg->crumbs);
    } else {
      chat_->queue_stream(arg->pieces, arg->held, arg->utf16_units);
    }
    return desktop_answer("chat_reply", v);
  };
  stimuli_["chat_release"] = [this, without_mock](const json::Value&) {
    if (!chat_) return without_mock("chat_release");
    chat_->release();
    return desktop_answer("chat_release", json::Value::object());
  };
  // {"chat_requests":N}: serves the main queue (the program's events print) until N requests
  // have come, at most 10 s → {"requests":[{path, model, key, user}]}, every request so far.
  stimuli_["chat_requests"] = [this, without_mock](const json::Value& v) {
    if (!chat_) return without_mock("chat_requests");
    const auto count = json::read_u32(v);
    if (!count) return error_line("chat_requests: " + count.error());
    if (!pump_until([&] { return chat_->requests().size() >= *count; }))
      return error_line("chat_requests: fewer than " + std::to_string(*count) + " requests came within 10 s");
    json::Writer w;
    w.begin_object().key("desktop").string("chat_requests").key("requests").begin_array();
    for (const auto& request : chat_->requests()) write_request(w, request);
    return w.end_array().end_object().take();
  };
}

}  // namespace pemo::harness
