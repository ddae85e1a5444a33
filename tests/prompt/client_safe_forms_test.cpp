// What the model client refuses to send, each shown by a mock that received nothing: plain http to
// a public host, other schemes, keys that would break the header block, redirects away from
// https, and servers whose certificate is not trusted.
#include <gtest/gtest.h>

#include <cstdlib>

#include "client_test_support.hpp"
#include "prompt/connection_test.hpp"

namespace pemo::prompt {
namespace {

using namespace testing;
using test::MockHttpServer;
using test::ScriptedReply;

// Points the standard proxy variables at a mock for one test and restores them after.
class ProxyEnvironment {
 public:
  explicit ProxyEnvironment(const std::string& proxy) {
    for (const char* name : kNames) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      ::unsetenv(name);
    }
    ::setenv("http_proxy", proxy.c_str(), 1);
  }
  ProxyEnvironment(const ProxyEnvironment&) = delete;
  ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;
  ~ProxyEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  }

 private:
  static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                           "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

ChatClientOptions system_proxy_options() {
  ChatClientOptions o = fast_options();
  o.proxy = net::ProxyMode::system;
  return o;
}

TEST(ClientSafeForms, system_proxy_mode_follows_the_proxy_variables_and_direct_mode_ignores_them) {
  MockHttpServer proxy;
  MockHttpServer service;
  proxy.push(sse_reply({{sse_data("经代理") + "data: [DONE]\n\n", {}}}));
  service.push(sse_reply({{sse_data("直连") + "data: [DONE]\n\n", {}}}));
  const ProxyEnvironment env(proxy.base_url());

  const RunRecord via_proxy = run_optimize(simple_request("http://10.20.30.40:9/v1"), system_proxy_options());
  const RunRecord direct = run_optimize(simple_request(service.base_url()), fast_options());

  ASSERT_TRUE(via_proxy.result.has_value()) << via_proxy.result.error();
  EXPECT_EQ(via_proxy.events.front(), chunk_event("经代理"));
  EXPECT_EQ(proxy.requests().at(0).target, "http://10.20.30.40:9/v1/chat/completions");
  ASSERT_TRUE(direct.result.has_value()) << direct.result.error();
  EXPECT_EQ(direct.events.front(), chunk_event("直连"));
  EXPECT_EQ(proxy.connections(), 1U);
}

TEST(ClientSafeForms, plain_http_to_a_public_host_is_refused_before_sending) {
  MockHttpServer proxy;
  const ProxyEnvironment env(proxy.base_url());
  struct Case {
    std::string locale;
    std::string want;
  };
  const std::vector<Case> cases{
      {"en",
       "Connection failed: use https for this endpoint (plain http only works for this computer or a local "
       "network); nothing was sent."},
      {"zh", "连接接口失败：公网接口地址请使用 https（http 只用于本机或局域网地址），请求未发送。"},
  };
  for (const auto& c : cases) {
    OptimizeRequest request = simple_request("http://api.example.com/v1");
    request.uiLocale = c.locale;
    const RunRecord run = run_optimize(request, system_proxy_options());
    EXPECT_EQ(run.result, std::unexpected(c.want));
    EXPECT_TRUE(run.events.empty());
  }
  const auto tested = test_llm_connection(
      {.apiBaseUrl = "http://8.8.8.8", .apiKey = "k", .modelName = "m", .uiLocale = "en"}, system_proxy_options());
  EXPECT_EQ(tested.error().substr(0, 27), "Connection failed: use http");
  EXPECT_EQ(proxy.connections(), 0U);
}

TEST(ClientSafeForms, other_schemes_are_refused_before_sending) {
  MockHttpServer server;
  const std::string port = std::to_string(server.port());
  for (const std::string& base :
       std::vector<std::string>{"ftp://127.0.0.1:" + port, "file:///etc/hostname", "gopher://127.0.0.1:" + port}) {
    const RunRecord run = run_optimize(simple_request(base), fast_options());
    EXPECT_EQ(run.result,
              std::unexpected(std::string(
                  "Connection failed: the endpoint must start with http:// or https://; nothing was sent.")))
        << base;
  }
  EXPECT_EQ(server.connections(), 0U);
}

TEST(ClientSafeForms, keys_with_control_characters_are_refused_before_sending) {
  MockHttpServer server;
  using namespace std::string_literals;
  for (const std::string& key : {"sk-1\r\nX-Injected: 1"s, "sk-1\0tail"s,
                                 "sk\x01"
                                 "2"s,
                                 "sk\t3"s, "sk\x7F"s}) {
    OptimizeRequest request = simple_request(server.base_url());
    request.apiKey = key;
    request.uiLocale = "zh";
    EXPECT_EQ(run_optimize(request, fast_options()).result,
              std::unexpected(std::string("连接接口失败：API Key 含有换行或控制字符，请重新粘贴，请求未发送。")));
    EXPECT_EQ(test_llm_connection({.apiBaseUrl = server.base_url(), .apiKey = key, .modelName = "m", .uiLocale = "en"},
                                  fast_options()),
              std::unexpected(std::string(
                  "Connection failed: the API Key contains a line break or control character; paste it again. "
                  "Nothing was sent.")));
  }
  EXPECT_EQ(server.connections(), 0U);
}

TEST(ClientSafeForms, redirect_to_plain_http_is_not_followed) {
  MockHttpServer first;
  MockHttpServer second;
  ScriptedReply moved = ScriptedReply::text(307, "text/plain", "");
  moved.headers.emplace_back("Location", second.base_url() + "/chat/completions");
  first.push(moved);

  const RunRecord run = run_optimize(simple_request(first.base_url()), fast_options());

  ASSERT_FALSE(run.result.has_value());
  EXPECT_EQ(run.result.error(), "Connection failed: redirect to a non-https address refused");
  EXPECT_EQ(second.connections(), 0U);
}

TEST(ClientSafeForms, redirect_to_another_https_host_drops_the_key) {
  MockHttpServer first;
  MockHttpServer secure(MockHttpServer::Tls::on);
  ScriptedReply moved = ScriptedReply::text(307, "text/plain", "");
  moved.headers.emplace_back("Location", secure.base_url("localhost") + "/chat/completions");
  first.push(moved);
  secure.push(sse_reply({{sse_data("安全") + "data: [DONE]\n\n", {}}}));

  const RunRecord run = run_optimize(simple_request(first.base_url()), fast_options());

  ASSERT_TRUE(run.result.has_value()) << run.result.error();
  EXPECT_EQ(run.events.front(), chunk_event("安全"));
  EXPECT_EQ(first.requests().at(0).header("Authorization"), "Bearer sk-test");
  const auto arrived = secure.requests();
  ASSERT_EQ(arrived.size(), 1U);
  EXPECT_EQ(arrived[0].method, "POST");
  EXPECT_FALSE(arrived[0].header("Authorization").has_value());
}

TEST(ClientSafeForms, certificate_is_always_checked) {
  MockHttpServer secure(MockHttpServer::Tls::on);
  secure.push(ScriptedReply::text(200, "application/json", "{}"));
  ChatClientOptions untrusting = fast_options();
  untrusting.ca_bundle_file.clear();
  // Loading the system's certificate authorities alone can outlast the short test bounds on a
  // loaded machine under the sanitizers; the refusal itself is immediate.
  untrusting.connection_test_timeouts.connect = 20s;
  untrusting.connection_test_timeouts.total = 20s;
  const ConnectionTestRequest req{.apiBaseUrl = secure.base_url(), .apiKey = "k", .modelName = "m", .uiLocale = "en"};

  const auto refused = test_llm_connection(req, untrusting);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().starts_with("Connection failed: ")) << refused.error();
  EXPECT_TRUE(secure.requests().empty());

  EXPECT_TRUE(test_llm_connection(req, fast_options()).has_value());
  EXPECT_EQ(secure.requests().size(), 1U);
}

}  // namespace
}  // namespace pemo::prompt
