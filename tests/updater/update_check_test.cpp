// The update check against a release host on this machine (TLS with a certificate made for the
// test run): the request it sends, the walk over the endpoints and its four outcomes.
#include "updater/update_check.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "core/json_parse.hpp"
#include "support/mock_http_server.hpp"
#include "updater/updater_texts.hpp"

namespace pemo::updater {
namespace {

using test::MockHttpServer;
using test::ScriptedReply;

const std::string kNewer = R"({"version":"2.2.0","url":"https://cdn.example.com/p.run","signature":"sig"})";
const std::string kSame = R"({"version":"2.1.7","url":"https://cdn.example.com/p.run","signature":"sig"})";

ScriptedReply status_reply(std::uint16_t code) { return ScriptedReply::text(code, "text/plain", "x"); }
ScriptedReply manifest(const std::string& body) { return ScriptedReply::text(200, "application/json", body); }
ScriptedReply hang() {
  ScriptedReply r;
  r.hang_before_head = true;
  return r;
}
ScriptedReply redirect_to(std::string location) {
  ScriptedReply r = status_reply(302);
  r.headers = {{"Location", std::move(location)}};
  return r;
}

// Sets a process environment variable for the length of a test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class UpdateCheckWalk : public ::testing::Test {
 protected:
  MockHttpServer server{MockHttpServer::Tls::on};
  core::SystemClock clock;
  // Every built-in endpoint on the mock (stable: 5, beta: 6), no environment overrides.
  ReleaseAccess access{hosting_under_origin(server.base_url()), MockHttpServer::ca_bundle_file(),
                       [](std::string_view) { return std::optional<std::string>{}; }};

  UpdateCheckResult check(ReleaseChannel channel = ReleaseChannel::stable, std::string id = "test-client") {
    CheckLimits limits;
    limits.connect = std::chrono::milliseconds(2'000);
    limits.total = std::chrono::milliseconds(400);
    return run_update_check({channel, "", std::move(id)}, {access, clock, {}, limits});
  }
  void push(std::initializer_list<ScriptedReply> replies) {
    for (const auto& r : replies) server.push(r);
  }
  void push_n(std::size_t n, const ScriptedReply& r) {
    for (std::size_t i = 0; i < n; ++i) server.push(r);
  }
};

TEST_F(UpdateCheckWalk, an_offer_carries_the_request_headers_and_the_result_is_written_in_order) {
  push({manifest(kNewer)});
  const auto result = check(ReleaseChannel::stable, "test-client");
  ASSERT_TRUE(result.available);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/project/updates/latest-stable.json");
  EXPECT_EQ(requests[0].header("User-Agent"), "PemoDeskBuddy/2.1.7 (linux-x86_64)");
  EXPECT_EQ(requests[0].header("X-Client-Id"), "test-client");
  EXPECT_EQ(requests[0].header("X-Release-Channel"), "stable");
  EXPECT_EQ(requests[0].header("X-Rollout-Bucket"), "95");

  const auto endpoint = server.base_url() + "/project/updates/latest-stable.json";
  EXPECT_EQ(result.update->endpoint_used, endpoint);
  EXPECT_EQ(result.update->fallback_browser_url, server.base_url() + "/project/#download");
  auto text = core::json::to_json(result);
  const auto at = text.find(R"("checkedAtMs":)");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, text.find(',', at) - at, R"("checkedAtMs":T)");
  EXPECT_EQ(text, R"({"available":true,"currentVersion":"2.1.7","channel":"stable","rolloutBucket":95,"checkedAtMs":T,)"
                  R"("update":{"version":"2.2.0","currentVersion":"2.1.7","notes":"","pubDate":null,)"
                  R"("downloadUrl":"https://cdn.example.com/p.run","fallbackUrls":[],"signature":"sig",)"
                  R"("mandatory":false,"minSupportedVersion":null,"isRollback":false,"channel":"stable",)"
                  R"("endpointUsed":")" +
                      endpoint + R"(","fallbackBrowserUrl":")" + server.base_url() +
                      R"(/project/#download"},"errorCode":null,"errorMessage":null})");
}

// Up to date only after a 204, a valid manifest or nothing but 404s; otherwise the first failure
// of the most telling kind: a rejected manifest (over the cap, unreadable) before an unreachable
// or failing source, and either before a plain 404, whatever order they came in.
TEST_F(UpdateCheckWalk, up_to_date_and_unavailable_outcomes_follow_the_most_telling_failure) {
  struct Case {
    const char* name;
    std::vector<ScriptedReply> replies;
    std::optional<std::string> error_message;
    std::size_t requests;
  };
  const std::vector<Case> cases{
      {"a 204 first stops the walk", {status_reply(204)}, std::nullopt, 1},
      {"404 everywhere", std::vector<ScriptedReply>(5, status_reply(404)), std::nullopt, 5},
      {"a time-out (both attempts), then 404s",
       {hang(), hang(), status_reply(404), status_reply(404), status_reply(404), status_reply(404)},
       "连接更新源失败: ",
       6},
      {"a manifest over the cap first, then 404s",
       {manifest(std::string((std::size_t{1} << 20U) + 1U, ' ')), status_reply(404), status_reply(404),
        status_reply(404), status_reply(404)},
       "连接更新源失败: 更新清单超出 1 MiB 上限",
       5},
      {"an unreadable manifest first, then a 503 and 404s",
       {manifest("{"), status_reply(503), status_reply(404), status_reply(404), status_reply(404)},
       "更新清单 JSON 解析失败: ",
       5},
      {"a 500 first, then a 503: the first of a kind",
       {status_reply(500), status_reply(503), status_reply(404), status_reply(404), status_reply(404)},
       "更新源返回 HTTP 500",
       5},
      {"500 everywhere", std::vector<ScriptedReply>(5, status_reply(500)), "更新源返回 HTTP 500", 5},
      {"a 404, then a 503 answered through the proxied client",
       {status_reply(404), status_reply(404), status_reply(404), status_reply(404), status_reply(503)},
       "更新源返回 HTTP 503",
       5},
      {"a stable manifest without a newer version ends the walk", {manifest(kSame)}, std::nullopt, 1},
      {"an unreadable manifest last",
       {status_reply(404), status_reply(404), status_reply(404), status_reply(404), manifest("{")},
       "更新清单 JSON 解析失败: ",
       5},
  };
  for (const auto& c : cases) {
    MockHttpServer fresh(MockHttpServer::Tls::on);
    access.hosting = hosting_under_origin(fresh.base_url());
    for (const auto& r : c.replies) fresh.push(r);
    const auto result = check();
    EXPECT_FALSE(result.available) << c.name;
    EXPECT_FALSE(result.update) << c.name;
    if (c.error_message) {
      EXPECT_EQ(result.error_code, "UPDATE_CHECK_UNAVAILABLE") << c.name;
      EXPECT_TRUE(result.error_message && result.error_message->starts_with(*c.error_message))
          << c.name << ": " << result.error_message.value_or("null");
    } else {
      EXPECT_EQ(result.error_code, std::nullopt) << c.name << ": " << result.error_message.value_or("");
      EXPECT_EQ(result.error_message, std::nullopt) << c.name;
    }
    EXPECT_EQ(fresh.requests().size(), c.requests) << c.name;
  }
}

TEST_F(UpdateCheckWalk, a_404_then_a_refused_connection_is_unavailable_with_the_connection_error) {
  // The release repository (candidates 4 and 5) on a closed port; the rest on the mock.
  access.hosting.release_repository_url = "https://127.0.0.1:9/repo";
  push_n(3, status_reply(404));
  const auto result = check();
  EXPECT_EQ(result.error_code, "UPDATE_CHECK_UNAVAILABLE");
  ASSERT_TRUE(result.error_message);
  EXPECT_TRUE(result.error_message->starts_with("连接更新源失败: ")) << *result.error_message;
  EXPECT_NE(result.error_message->find("port 9"), std::string::npos) << *result.error_message;
}

TEST_F(UpdateCheckWalk, no_response_through_the_proxy_is_retried_directly) {
  const ScopedEnv proxy("https_proxy", "http://127.0.0.1:9");
  const ScopedEnv no_proxy("no_proxy", "");
  push({manifest(kNewer)});
  const auto result = check();
  EXPECT_TRUE(result.available) << result.error_message.value_or("");
  EXPECT_EQ(server.requests().size(), 1U);
}

TEST_F(UpdateCheckWalk, when_both_attempts_fail_the_proxied_error_is_reported) {
  const ScopedEnv proxy("https_proxy", "http://127.0.0.1:9");
  const ScopedEnv no_proxy("no_proxy", "");
  push_n(4, status_reply(404));
  push({hang()});  // the last candidate's direct attempt times out
  const auto result = check();
  EXPECT_EQ(result.error_code, "UPDATE_CHECK_UNAVAILABLE");
  ASSERT_TRUE(result.error_message);
  EXPECT_TRUE(result.error_message->starts_with("连接更新源失败: ")) << *result.error_message;
  EXPECT_NE(result.error_message->find("port 9"), std::string::npos) << *result.error_message;
  EXPECT_EQ(result.error_message->find("timed out"), std::string::npos) << *result.error_message;
}

TEST_F(UpdateCheckWalk, beta_moves_on_past_a_manifest_without_an_offer) {
  // Beta: six candidates; the first offers nothing.
  push(
      {manifest(kSame), status_reply(404), status_reply(404), status_reply(404), status_reply(404), status_reply(500)});
  auto result = check(ReleaseChannel::beta);
  EXPECT_EQ(result.error_message, "更新源返回 HTTP 500");

  MockHttpServer all_same(MockHttpServer::Tls::on);
  access.hosting = hosting_under_origin(all_same.base_url());
  for (int i = 0; i < 6; ++i) all_same.push(manifest(kSame));
  result = check(ReleaseChannel::beta);
  EXPECT_FALSE(result.available);
  EXPECT_EQ(result.error_code, std::nullopt);
  EXPECT_EQ(all_same.requests().size(), 6U);

  MockHttpServer later_offer(MockHttpServer::Tls::on);
  access.hosting = hosting_under_origin(later_offer.base_url());
  for (const auto& r : {manifest(kSame), status_reply(404), status_reply(404), status_reply(404), manifest(kNewer)})
    later_offer.push(r);
  result = check(ReleaseChannel::beta);
  ASSERT_TRUE(result.available);
  EXPECT_EQ(result.update->channel, ReleaseChannel::beta);
  EXPECT_EQ(result.update->endpoint_used, later_offer.base_url() + "/project/updates/latest-stable.json");
  EXPECT_EQ(later_offer.requests()[0].header("X-Release-Channel"), "beta");
}

TEST_F(UpdateCheckWalk, redirects_only_to_https_and_at_most_five) {
  const auto hop = [&](int n) { return redirect_to(server.base_url() + "/hop/" + std::to_string(n)); };
  // Five hops are followed to the manifest.
  push({hop(1), hop(2), hop(3), hop(4), hop(5), manifest(kNewer)});
  EXPECT_TRUE(check().available);

  // A sixth is refused (both attempts) on the last candidate, after four 404s.
  MockHttpServer six(MockHttpServer::Tls::on);
  access.hosting = hosting_under_origin(six.base_url());
  for (int i = 0; i < 4; ++i) six.push(status_reply(404));
  for (int i = 0; i < 12; ++i) six.push(redirect_to(six.base_url() + "/hop"));
  auto result = check();
  ASSERT_TRUE(result.error_message);
  EXPECT_TRUE(result.error_message->starts_with("连接更新源失败: ")) << *result.error_message;
  EXPECT_NE(result.error_message->find("redirects"), std::string::npos) << *result.error_message;
  EXPECT_EQ(six.requests().size(), 16U);

  // A redirect to plain http is not followed.
  MockHttpServer plain(MockHttpServer::Tls::on);
  access.hosting = hosting_under_origin(plain.base_url());
  for (int i = 0; i < 4; ++i) plain.push(status_reply(404));
  for (int i = 0; i < 2; ++i) plain.push(redirect_to("http://127.0.0.1:" + std::to_string(plain.port()) + "/m.json"));
  result = check();
  EXPECT_EQ(result.error_message, "连接更新源失败: redirect to a non-https address refused");
}

TEST_F(UpdateCheckWalk, a_manifest_over_one_mebibyte_fails_its_candidate) {
  // Declared by Content-Length: refused before the body is kept.
  const std::string big((std::size_t{1} << 20U) + 1U, ' ');
  push_n(4, status_reply(404));
  push({manifest(big)});
  auto result = check();
  EXPECT_EQ(result.error_message, "连接更新源失败: 更新清单超出 1 MiB 上限");

  // Without a length: the chunk that crosses the cap ends it.
  MockHttpServer chunked(MockHttpServer::Tls::on);
  access.hosting = hosting_under_origin(chunked.base_url());
  for (int i = 0; i < 4; ++i) chunked.push(status_reply(404));
  ScriptedReply endless = status_reply(200);
  endless.body.clear();
  endless.generator = [sent = std::size_t{0}]() mutable -> std::optional<std::string> {
    if (sent > (std::size_t{2} << 20U)) return std::nullopt;
    sent += 64 * 1024;
    return std::string(64 * 1024, ' ');
  };
  chunked.push(endless);
  result = check();
  EXPECT_EQ(result.error_message, "连接更新源失败: 更新清单超出 1 MiB 上限");
}

TEST_F(UpdateCheckWalk, install_ids_that_differ_only_by_surrounding_space_share_a_bucket) {
  push({status_reply(204), status_reply(204)});
  const auto plain = check(ReleaseChannel::stable, "abc");
  const auto spaced = check(ReleaseChannel::stable, " \u3000abc ");
  EXPECT_EQ(plain.rollout_bucket, 74);
  EXPECT_EQ(spaced.rollout_bucket, 74);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[1].header("X-Rollout-Bucket"), "74");
  // The stored text, untrimmed (the space after the colon belongs to the header syntax).
  EXPECT_EQ(requests[1].header("X-Client-Id"), "\u3000abc ");
}

TEST(UpdateAnnouncement, an_offer_always_and_any_outcome_only_when_silent_is_false) {
  UpdateCheckResult up_to_date;
  UpdateCheckResult offer;
  offer.available = true;
  EXPECT_TRUE(should_announce(offer, std::nullopt));
  EXPECT_TRUE(should_announce(offer, true));
  EXPECT_FALSE(should_announce(up_to_date, std::nullopt));
  EXPECT_FALSE(should_announce(up_to_date, true));
  EXPECT_TRUE(should_announce(up_to_date, false));
}

}  // namespace
}  // namespace pemo::updater
