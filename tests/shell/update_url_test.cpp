// Opening the release page from the update screen: only https addresses reach the system's
// handler, exactly as written but for the spaces around them.
#include <gtest/gtest.h>

#include "support/booted_application.hpp"

using namespace pemo;

namespace {

std::string url_arg(std::string_view url) {
  return core::json::Writer().begin_object().key("url").string(url).end_object().take();
}

}  // namespace

TEST(OpenUpdateUrl, only_https_addresses_are_opened_as_written) {
  test::BootedApplication boot;
  const auto refused = std::unexpected(std::string("仅支持打开 HTTPS 发布页链接"));
  struct Case {
    std::string_view url;
    std::optional<std::string_view> opened;  // none: refused, nothing opened
  };
  const Case cases[] = {
      {" HTTPS://Example.org/Releases?a=1 ", "HTTPS://Example.org/Releases?a=1"},
      {"https://example.org/x", "https://example.org/x"},
      {"\u3000hTTpS://example.org\t", "hTTpS://example.org"},
      {"https://", "https://"},
      {"http://example.org", std::nullopt},
      {"example.org/releases", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"https:/example.org", std::nullopt},
      {" https ://example.org", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto before = boot.host.opened_urls().size();
    const auto answer = boot.invoke("open_external_update_url", url_arg(c.url));
    const auto urls = boot.host.opened_urls();
    if (c.opened) {
      EXPECT_EQ(answer, platform::PageAnswer("null")) << c.url;
      ASSERT_EQ(urls.size(), before + 1) << c.url;
      EXPECT_EQ(urls.back(), *c.opened);
    } else {
      EXPECT_EQ(answer, refused) << c.url;
      EXPECT_EQ(urls.size(), before) << c.url;
    }
  }
}

TEST(OpenUpdateUrl, a_failing_handler_is_named_in_the_rejection) {
  test::BootedApplication boot;
  boot.host.fail("open_url", "no browser");
  EXPECT_EQ(boot.invoke("open_external_update_url", url_arg("https://example.org")),
            std::unexpected(std::string("唤起默认浏览器失败: no browser")));
}
