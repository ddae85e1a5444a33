#include "prompt/optimize_stream.hpp"

#include <algorithm>
#include <optional>

#include "core/unicode.hpp"
#include "prompt/hard_tokens.hpp"
#include "prompt/model_service_texts.hpp"
#include "prompt/prompt_preprocess.hpp"
#include "prompt/prompt_templates.hpp"
#include "prompt/reply_content.hpp"
#include "prompt/reply_text_decoding.hpp"
#include "prompt/sse_reader.hpp"

namespace pemo::prompt {
namespace {

namespace uni = core::unicode;

enum class ReplyKind : std::uint8_t { error, whole, stream };

// A streamed answer is held whole (the audit and the appendix read it), so it has the whole
// reply's cap.
constexpr std::size_t kMaxAnswerBytes = net::kMaxBodyBytes;

[[nodiscard]] bool is_json_reply(const net::ResponseHead& head) {
  std::string type(head.header("Content-Type").value_or(""));
  const bool printable =
      std::all_of(type.begin(), type.end(), [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
  if (!printable) return false;
  type = uni::to_ascii_lower(type);
  return type.find("application/json") != std::string::npos && type.find("event-stream") == std::string::npos;
}

void set_triage_fields(OptimizeStreamEvent& event, const std::optional<TriageDirective>& triage) {
  if (!triage) return;
  event.triageTriggered = true;
  event.triageIntent = triage->intent;
  event.triageAmbiguities = triage->ambiguities;
}

void set_role_fields(OptimizeStreamEvent& event, const std::optional<RoleDirective>& role) {
  if (!role) return;
  event.matchedRoleId = role->id;
  event.matchedRoleTitle = role->title;
}

// What one run knows before it sends anything.
struct Prepared {
  bool english = false;
  bool deep = false;
  bool triage = false;
  std::string key;
  std::string user_input;
  std::vector<std::string> must_keep;
  net::Request request;
};

[[nodiscard]] Prepared prepare(const OptimizeRequest& r, std::string key, const ChatClientOptions& options) {
  Prepared p;
  p.english = r.uiLocale == "en";
  p.key = std::move(key);
  const auto model_text = uni::trim(r.modelName);
  const std::string model(model_text.empty() ? kDefaultModel : model_text);
  p.deep = uni::trim(r.thinkingMode) == "deep";
  const auto role_id = uni::trim(r.roleId);
  auto pre = preprocess_prompt_input(r.rawInput, parse_triage_mode(r.triageMode));
  p.user_input = pre.losslessText.empty() ? std::string(uni::trim(r.rawInput)) : std::move(pre.losslessText);
  p.triage = pre.enableInlineTriage;
  p.must_keep = std::move(pre.mustKeepTokens);
  const std::string system_prompt = build_system_prompt(r.isAutoRole, role_id, p.deep, p.triage);
  const std::string user_message = build_user_message(UserMessageInput{
      .isAutoRole = r.isAutoRole,
      .roleId = role_id,
      .triage = p.triage,
      .candidateRoles = r.candidateRoles,
      .roleTitle = r.roleTitle,
      .roleSystemSpec = r.roleSystemSpec,
      .mustKeepTokens = p.must_keep,
      .userInput = p.user_input,
  });
  p.request = chat_request(chat_completions_endpoint(r.apiBaseUrl, options.builtin_base_url), p.key,
                           optimize_request_body(model, system_prompt, user_message));
  return p;
}

// The reply as it arrives: an error body or a whole JSON body collected, or a stream relayed.
class ReplyRelay {
 public:
  ReplyRelay(const OptimizeRequest& r, const Prepared& p, const OptimizeStreamSink& sink)
      : parser_(r.isAutoRole, p.triage), sink_(sink) {
    run_.current_role_id = std::string(uni::trim(r.roleId));
  }

  void on_head(const net::ResponseHead& head) {
    status_ = head.status;
    kind_ = head.status < 200 || head.status > 299 ? ReplyKind::error
            : is_json_reply(head)                  ? ReplyKind::whole
                                                   : ReplyKind::stream;
  }

  [[nodiscard]] bool on_chunk(std::string_view chunk) {
    if (kind_ != ReplyKind::stream) return body_.add(chunk);
    auto progress = sse_.feed(chunk, piece_handler());
    if (!progress) {
      stream_failure_ = std::move(progress.error());
      return false;
    }
    // Past the cap the request is aborted; what was relayed stays with the pages.
    if (answer_capped_) return false;
    stream_done_ = *progress != SseProgress::more;
    return !stream_done_;
  }

  [[nodiscard]] std::expected<void, std::string> conclude(const std::expected<void, net::Error>& sent,
                                                          const OptimizeRequest& r, const Prepared& p);

 private:
  [[nodiscard]] ContentPieceHandler piece_handler() {
    return [this](std::string_view piece) {
      if (answer_capped_) return;
      emit_optimize_stream_chunk(parser_.push_stream_text(piece), run_, sink_);
      answer_capped_ = run_.output.size() > kMaxAnswerBytes;
    };
  }
  [[nodiscard]] std::expected<void, std::string> conclude_stream(const OptimizeRequest& r, const Prepared& p);
  [[nodiscard]] std::expected<void, std::string> conclude_whole(const OptimizeRequest& r, const Prepared& p);
  void give_final_event(const Prepared& p) const;

  StreamHeaderParser parser_;
  const OptimizeStreamSink& sink_;
  OptimizeRunState run_;
  ReplyKind kind_ = ReplyKind::stream;
  std::uint16_t status_ = 0;
  net::CappedBody body_{net::kMaxBodyBytes};
  SseReader sse_;
  bool stream_done_ = false;
  std::optional<std::string> stream_failure_;
  bool answer_capped_ = false;
};

std::expected<void, std::string> ReplyRelay::conclude(const std::expected<void, net::Error>& sent,
                                                      const OptimizeRequest& r, const Prepared& p) {
  if (!sent && !sent.error().head_received) {
    if (sent.error().kind == net::ErrorKind::head_timeout) {
      return std::unexpected(std::string(service_text(ServiceText::optimize_head_timeout, p.english)));
    }
    return std::unexpected(std::string(service_text(ServiceText::optimize_connect_failed, p.english)) +
                           send_failure_detail(sent.error(), p.english));
  }
  if (kind_ == ReplyKind::error) {
    const bool readable = sent.has_value() && !body_.overflowed();
    return std::unexpected(describe_api_error(status_, readable ? decode_body_text(body_.text()) : "", p.english));
  }
  if (answer_capped_) return std::unexpected(std::string(service_text(ServiceText::answer_too_large, p.english)));
  if (!sent) return std::unexpected(sent.error().description);
  return kind_ == ReplyKind::stream ? conclude_stream(r, p) : conclude_whole(r, p);
}

std::expected<void, std::string> ReplyRelay::conclude_stream(const OptimizeRequest& r, const Prepared& p) {
  if (stream_failure_) return std::unexpected(*stream_failure_);
  if (!stream_done_) sse_.finish(piece_handler());
  // A service that fails mid-answer may still say so with status 200, in a data line.
  if (const auto& error = sse_.service_error()) return std::unexpected(describe_api_error(status_, *error, p.english));
  emit_optimize_stream_chunk(parser_.finish_stream_text(), run_, sink_);
  // Neither "[DONE]" nor a finish reason: the connection ended before the answer did. What
  // arrived has been handed on whole; the run still fails, so it is not taken for the answer.
  if (!sse_.answer_finished())
    return std::unexpected(std::string(service_text(ServiceText::answer_cut_off, p.english)));
  if (const auto appendix =
          protocol_appendix_for_role(r.thinkingMode, run_.current_role_id, p.user_input, run_.output)) {
    run_.output += *appendix;
    OptimizeStreamEvent event;
    event.delta = std::string(*appendix);
    sink_(event);
  }
  give_final_event(p);
  return {};
}

std::expected<void, std::string> ReplyRelay::conclude_whole(const OptimizeRequest& r, const Prepared& p) {
  if (body_.overflowed()) return std::unexpected(net::body_too_large_description(net::kMaxBodyBytes));
  const WholeReply reply = read_whole_reply(body_.text());
  if (reply.error) return std::unexpected(describe_api_error(status_, decode_body_text(body_.text()), p.english));
  if (const auto& content = reply.content) {
    const auto merged = parse_whole_reply_text(strip_replacement_chars(*content), r.isAutoRole, p.triage);
    if (merged.role) run_.current_role_id = merged.role->id;
    OptimizeStreamEvent event;
    event.delta = merged.delta;
    if (const auto appendix =
            protocol_appendix_for_role(r.thinkingMode, run_.current_role_id, p.user_input, merged.delta)) {
      event.delta += *appendix;
    }
    set_role_fields(event, merged.role);
    set_triage_fields(event, merged.triage);
    run_.output = event.delta;
    sink_(event);
  }
  give_final_event(p);
  return {};
}

void ReplyRelay::give_final_event(const Prepared& p) const {
  OptimizeStreamEvent event;
  event.done = true;
  event.triageTriggered = p.triage;
  if (auto missing = find_missing_hard_tokens(p.must_keep, run_.output); !missing.empty()) {
    event.missingHardTokens = std::move(missing);
  }
  sink_(event);
}

}  // namespace

void emit_optimize_stream_chunk(const StreamHeaderOutput& step, OptimizeRunState& run, const OptimizeStreamSink& sink) {
  if (step.empty()) return;
  if (step.role) run.current_role_id = step.role->id;
  run.output += step.delta;
  OptimizeStreamEvent event;
  event.delta = step.delta;
  set_role_fields(event, step.role);
  set_triage_fields(event, step.triage);
  sink(event);
}

std::expected<void, std::string> optimize_prompt_stream(OptimizeRequest request, const ChatClientOptions& options,
                                                        const OptimizeStreamSink& sink) {
  const bool english = request.uiLocale == "en";
  std::string key(uni::trim(request.apiKey));
  if (key.empty()) return std::unexpected(std::string(service_text(ServiceText::optimize_key_missing, english)));
  const Prepared prepared = prepare(request, std::move(key), options);
  auto client = net::Client::create(
      {.timeouts = options.optimize_timeouts, .proxy = options.proxy, .ca_bundle_file = options.ca_bundle_file},
      options.clock);
  if (!client) return std::unexpected(client.error().description);
  ReplyRelay relay(request, prepared, sink);
  const auto sent = client->send(
      prepared.request, [&](const net::ResponseHead& head) { relay.on_head(head); },
      [&](std::string_view chunk) { return relay.on_chunk(chunk); }, options.stop);
  return relay.conclude(sent, request, prepared);
}

}  // namespace pemo::prompt
