// The HTTP client's own rules, apart from any server: which addresses it will talk to, which
// header values it will send, and how a capped body stops.
#include "net/http_client.hpp"

#include <gtest/gtest.h>

#include <type_traits>

namespace pemo::net {
namespace {

TEST(HttpClientRules, plain_http_only_to_local_hosts) {
  const std::vector<std::pair<std::string, UrlProblem>> cases{
      {"https://api.example.com/v1", UrlProblem::none},
      {"HTTPS://api.example.com", UrlProblem::none},
      {"http://127.0.0.1:8080/v1", UrlProblem::none},
      {"http://127.255.1.2", UrlProblem::none},
      {"http://localhost:11434/v1", UrlProblem::none},
      {"http://LocalHost", UrlProblem::none},
      {"http://[::1]:8000", UrlProblem::none},
      {"http://10.0.0.5", UrlProblem::none},
      {"http://172.16.0.1", UrlProblem::none},
      {"http://172.31.255.255", UrlProblem::none},
      {"http://192.168.1.20:1234", UrlProblem::none},
      {"http://[fd12::1]", UrlProblem::none},
      {"http://[fc00::1]", UrlProblem::none},
      {"http://172.32.0.1", UrlProblem::plain_http_public_host},
      {"http://172.15.0.1", UrlProblem::plain_http_public_host},
      {"http://192.169.0.1", UrlProblem::plain_http_public_host},
      {"http://8.8.8.8", UrlProblem::plain_http_public_host},
      {"http://[fe80::1]", UrlProblem::plain_http_public_host},
      {"http://api.example.com", UrlProblem::plain_http_public_host},
      {"http://localhost.example.com", UrlProblem::plain_http_public_host},
      {"http://127.0.0.1.nip.io", UrlProblem::plain_http_public_host},
      {"ftp://127.0.0.1/x", UrlProblem::unsupported_scheme},
      {"file:///etc/passwd", UrlProblem::unsupported_scheme},
      {"/chat/completions", UrlProblem::not_a_url},
      {"", UrlProblem::not_a_url},
  };
  for (const auto& [url, want] : cases) EXPECT_EQ(check_url(url), want) << url;
}

TEST(HttpClientRules, header_values_with_control_characters_are_unsafe) {
  using namespace std::string_literals;
  EXPECT_TRUE(is_safe_header_value("Bearer sk-abc_DEF.123"));
  EXPECT_TRUE(is_safe_header_value("Bearer 密钥"));
  for (const auto& bad : {"a\rb"s, "a\nb"s, "a\0b"s, "a\tb"s, "a\x1F"s, "a\x7F"s}) {
    EXPECT_FALSE(is_safe_header_value(bad));
  }
}

// Its handler points at the body: a copy or a move would leave the handler filling the original.
static_assert(!std::is_copy_constructible_v<CappedBody> && !std::is_move_constructible_v<CappedBody>);
static_assert(!std::is_copy_assignable_v<CappedBody> && !std::is_move_assignable_v<CappedBody>);

TEST(HttpClientRules, capped_body_stops_at_the_cap) {
  CappedBody body(5);
  EXPECT_TRUE(body.add("abc"));
  EXPECT_TRUE(body.add("de"));
  EXPECT_FALSE(body.add("f"));
  EXPECT_TRUE(body.overflowed());
  EXPECT_EQ(body.text(), "abcde");
  EXPECT_EQ(body_too_large_description(kMaxBodyBytes), "reply body exceeds the 16 MiB limit");
}

}  // namespace
}  // namespace pemo::net
