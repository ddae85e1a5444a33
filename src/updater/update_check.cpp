#include "updater/update_check.hpp"

#include <charconv>
#include <utility>

#include "core/unicode.hpp"
#include "updater/client_pair.hpp"
#include "updater/manifest_evaluation.hpp"
#include "updater/updater_settings.hpp"
#include "updater/updater_texts.hpp"

namespace pemo::updater {

namespace json = core::json;

namespace {

std::optional<std::uint64_t> content_length(const net::ResponseHead& head) {
  const auto text = head.header("Content-Length");
  if (!text) return std::nullopt;
  const auto digits = core::unicode::trim(*text);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// One request of one manifest: no response at all, a response whose body could not be read or
// was over the cap, or a response with its whole body.
struct Attempt {
  enum class End : std::uint8_t { no_response, read_failed, too_large, answered };
  End end = End::no_response;
  std::uint16_t status = 0;
  std::string body;
  std::string error;
};

Attempt attempt(net::Client& client, const std::string& url, const CheckSettings& settings, std::uint8_t bucket,
                const CheckEnvironment& env) {
  Attempt a;
  bool too_large = false;
  const auto on_head = [&](const net::ResponseHead& head) {
    a.status = head.status;
    const auto length = content_length(head);
    too_large = length && *length > env.limits.manifest_cap;
  };
  const auto on_chunk = [&](std::string_view chunk) {
    if (a.status == 204 || too_large) return false;
    if (a.body.size() + chunk.size() > env.limits.manifest_cap) {
      too_large = true;
      return false;
    }
    a.body.append(chunk);
    return true;
  };
  const auto sent = fetch_update_manifest(client, url, settings, bucket, on_head, on_chunk, env.stop);
  if (!sent) {
    a.end = sent.error().head_received ? Attempt::End::read_failed : Attempt::End::no_response;
    a.error = sent.error().description;
  } else if (too_large && a.status != 204) {
    a.end = Attempt::End::too_large;
    a.error = std::string(texts::kManifestTooLarge);
  } else {
    a.end = Attempt::End::answered;
  }
  return a;
}

// How much a failure tells the user, least first: an endpoint with no manifest yet (a 404) says
// nothing is wrong; an unreachable or failing endpoint says the source is down; a manifest that
// arrived but was over the cap, unreadable or badly signed says the release itself is wrong.
enum class FailureWeight : std::uint8_t { no_manifest_yet, source_failed, manifest_rejected };

// What one candidate endpoint gave the walk.
struct CandidateOutcome {
  enum class Kind : std::uint8_t { failed, no_update, up_to_date, offer };
  Kind kind = Kind::failed;
  std::string failure;
  std::optional<AppUpdateInfo> offer;
  FailureWeight weight = FailureWeight::source_failed;
};

CandidateOutcome candidate_failed(FailureWeight weight, std::string_view prefix, std::string_view detail = {}) {
  return {CandidateOutcome::Kind::failed, std::string(prefix) + std::string(detail), std::nullopt, weight};
}

// The failure a walk reports: the first of the most telling kind met, so a later plain 404 (or a
// later outage) never hides a rejected manifest.
struct KeptFailure {
  std::optional<std::string> text;
  FailureWeight weight = FailureWeight::no_manifest_yet;

  void offer(CandidateOutcome& outcome) {
    if (text && outcome.weight <= weight) return;
    text = std::move(outcome.failure);
    weight = outcome.weight;
  }
};

CandidateOutcome evaluate(const std::string& body, const std::string& url, const CheckSettings& settings,
                          std::uint8_t bucket, const CheckEnvironment& env) {
  const ManifestContext context{
      kCurrentVersion,   kPlatformKey, settings.channel, bucket, is_first_party_url(env.access.hosting, url), url,
      env.access.hosting};
  auto outcome = evaluate_update_manifest(core::unicode::to_valid_utf8(body), context);
  if (!outcome) return candidate_failed(FailureWeight::manifest_rejected, outcome.error());
  if (!*outcome) return {CandidateOutcome::Kind::no_update, {}, std::nullopt};
  return {CandidateOutcome::Kind::offer, {}, std::move(*outcome)};
}

CandidateOutcome ask_candidate(ClientPair& clients, const std::string& candidate, const CheckSettings& settings,
                               std::uint8_t bucket, const CheckEnvironment& env) {
  const auto url =
      expand_endpoint_template(core::unicode::trim(candidate), kTarget, kArch, kCurrentVersion, settings.channel);
  auto a = attempt(clients.proxied, url, settings, bucket, env);
  if (a.end == Attempt::End::no_response && clients.direct) {
    auto direct = attempt(*clients.direct, url, settings, bucket, env);
    if (direct.end != Attempt::End::no_response) a = std::move(direct);
  }
  using enum FailureWeight;
  if (a.end == Attempt::End::no_response) return candidate_failed(source_failed, texts::kConnectFailedPrefix, a.error);
  if (a.status == 204) return {CandidateOutcome::Kind::up_to_date, {}, std::nullopt};
  if (a.end == Attempt::End::read_failed) return candidate_failed(source_failed, texts::kConnectFailedPrefix, a.error);
  if (a.status == 404) return candidate_failed(no_manifest_yet, texts::kNoManifestYet);
  if (a.end == Attempt::End::too_large) {
    return candidate_failed(manifest_rejected, texts::kConnectFailedPrefix, texts::kManifestTooLarge);
  }
  if (a.status < 200 || a.status > 299) {
    return candidate_failed(source_failed, texts::kHttpStatusPrefix, std::to_string(a.status));
  }
  return evaluate(a.body, url, settings, bucket, env);
}

}  // namespace

const json::RecordFields<UpdateCheckResult>& describe(std::type_identity<UpdateCheckResult>) {
  using R = UpdateCheckResult;
  static const json::RecordFields<R> fields{
      "UpdateCheckResult",
      {json::field("available", &R::available), json::field("currentVersion", &R::current_version),
       json::field("channel", &R::channel), json::field("rolloutBucket", &R::rollout_bucket),
       json::field("checkedAtMs", &R::checked_at_ms), json::field("update", &R::update),
       json::field("errorCode", &R::error_code), json::field("errorMessage", &R::error_message)}};
  return fields;
}

std::expected<void, net::Error> fetch_update_manifest(net::Client& client, const std::string& url,
                                                      const CheckSettings& settings, std::uint8_t rollout_bucket,
                                                      const net::HeadHandler& on_head,
                                                      const net::ChunkHandler& on_chunk, std::stop_token stop) {
  net::Request request;
  request.url = url;
  request.headers = {{"User-Agent", updater_user_agent()},
                     {"X-Client-Id", settings.install_client_id},
                     {"X-Release-Channel", std::string(json::spelling_of(settings.channel))},
                     {"X-Rollout-Bucket", std::to_string(rollout_bucket)}};
  return client.send(request, on_head, on_chunk, std::move(stop));
}

UpdateCheckResult run_update_check(const CheckSettings& settings, const CheckEnvironment& env) {
  UpdateCheckResult result;
  result.current_version = std::string(kCurrentVersion);
  result.channel = settings.channel;
  result.rollout_bucket = rollout_bucket(settings.install_client_id);
  result.checked_at_ms = env.clock.wall_ms();
  const auto candidates =
      update_endpoint_candidates(env.access.hosting, settings.channel, settings.custom_update_endpoint, env.access.env);
  auto clients = build_client_pair(env.access, {env.limits.connect, {}, {}, env.limits.total}, env.limits.max_redirects,
                                   env.clock);
  if (!clients) {
    result.error_code = std::string(texts::kClientInitFailed);
    result.error_message = std::move(clients.error());
    return result;
  }
  KeptFailure failure;
  for (const auto& candidate : candidates) {
    auto outcome = ask_candidate(*clients, candidate, settings, result.rollout_bucket, env);
    using Kind = CandidateOutcome::Kind;
    if (outcome.kind == Kind::failed) {
      failure.offer(outcome);
    } else if (outcome.kind == Kind::offer) {
      result.available = true;
      result.update = std::move(outcome.offer);
      return result;
    } else if (outcome.kind == Kind::up_to_date || settings.channel == ReleaseChannel::stable) {
      return result;
    }
  }
  if (failure.text && failure.weight != FailureWeight::no_manifest_yet) {
    result.error_code = std::string(texts::kCheckUnavailable);
    result.error_message = std::move(failure.text);
  }
  return result;
}

bool should_announce(const UpdateCheckResult& result, std::optional<bool> silent) {
  return result.available || silent == false;
}

}  // namespace pemo::updater
