// The table compiled into the program from the page build: every shell and module it names is
// there and is served with the type a module script needs.
#include "webapp/embedded_assets.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pemo::webapp {
namespace {

TEST(EmbeddedAssets, the_three_shells_are_served_with_their_titles) {
  struct Case {
    std::string_view request;
    std::string_view title;
  };
  const Case cases[] = {
      {"/", "<title>汀禾 · 提示词专业优化工作台</title>"},
      {"/pet", "<title>汀禾</title>"},
      {"/optimizer.html", "<title>汀禾 · 提示词专业优化</title>"},
  };
  for (const Case& c : cases) {
    const auto served = serve_asset(embedded_assets(), c.request);
    ASSERT_TRUE(served.has_value()) << c.request;
    EXPECT_EQ(served->content_type, "text/html");
    EXPECT_NE(served->bytes.find(c.title), std::string::npos) << c.request;
  }
}

TEST(EmbeddedAssets, every_file_a_shell_names_is_embedded_with_a_module_or_style_type) {
  for (const std::string_view shell : {"/index.html", "/pet.html", "/optimizer.html"}) {
    const auto html = serve_asset(embedded_assets(), shell);
    ASSERT_TRUE(html.has_value());
    unsigned found = 0;
    const std::string& text = html->bytes;
    for (std::size_t at = text.find("=\"/assets/"); at != std::string::npos; at = text.find("=\"/assets/", at + 1)) {
      const std::size_t start = at + 2;
      const std::string key = text.substr(start, text.find('"', start) - start);
      const AssetEntry* entry = find_asset(embedded_assets(), key);
      ASSERT_NE(entry, nullptr) << key;
      const auto served = serve_asset(embedded_assets(), key);
      ASSERT_TRUE(served.has_value());
      EXPECT_EQ(served->content_type, key.ends_with(".css") ? "text/css" : "text/javascript") << key;
      ++found;
    }
    EXPECT_GE(found, 4U) << shell;
  }
}

TEST(EmbeddedAssets, the_sprite_strips_are_stored_as_they_are_and_served_as_webp) {
  unsigned sprites = 0;
  for (const AssetEntry& entry : embedded_assets().entries) {
    if (!entry.key.starts_with("/sprites/")) continue;
    ++sprites;
    EXPECT_EQ(entry.storage, AssetStorage::plain) << entry.key;
    EXPECT_EQ(entry.stored_size, entry.size) << entry.key;
  }
  EXPECT_EQ(sprites, 233U);
  const auto strip = serve_asset(embedded_assets(), "/sprites/skins/jinli/idle_loop.webp");
  ASSERT_TRUE(strip.has_value());
  EXPECT_EQ(strip->content_type, "image/webp");
  EXPECT_EQ(strip->bytes.size(), find_asset(embedded_assets(), "/sprites/skins/jinli/idle_loop.webp")->size);
}

}  // namespace
}  // namespace pemo::webapp
