// The table compiled into the program from the page build: every shell and module it names is
// there and is served with the type a module script needs.
#include "webapp/embedded_assets.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "webapp/app_config.hpp"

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

// The width and height a PNG's header gives (0 x 0 for anything else).
std::pair<std::uint32_t, std::uint32_t> png_size(std::string_view bytes) {
  if (bytes.size() < 24 || !bytes.starts_with("\x89PNG\r\n\x1a\n") || bytes.substr(12, 4) != "IHDR") return {0, 0};
  const auto at = [&](std::size_t i) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[i + k]);
    return v;
  };
  return {at(16), at(20)};
}

TEST(EmbeddedAssets, her_icon_is_embedded_at_every_size_the_configuration_and_the_windows_name) {
  struct Case {
    std::string_view key;
    std::uint32_t size;
  };
  const Case cases[] = {{"/icons/16x16.png", 16},    {"/icons/24x24.png", 24},      {"/icons/32x32.png", 32},
                        {"/icons/48x48.png", 48},    {"/icons/64x64.png", 64},      {"/icons/128x128.png", 128},
                        {"/icons/256x256.png", 256}, {"/icons/128x128@2x.png", 256}};
  for (const Case& c : cases) {
    const AssetEntry* entry = find_asset(embedded_assets(), c.key);
    ASSERT_NE(entry, nullptr) << c.key;
    const auto bytes = decompress_asset(embedded_assets(), *entry);
    ASSERT_TRUE(bytes.has_value()) << c.key;
    EXPECT_EQ(png_size(*bytes), std::make_pair(c.size, c.size)) << c.key;
  }
  for (const auto& path : app_configuration().icons) {
    EXPECT_NE(find_asset(embedded_assets(), "/" + path), nullptr) << path;
  }
  const auto list = embedded_icon_list(embedded_assets());
  ASSERT_EQ(list.size(), 7U);
  EXPECT_EQ(png_size({reinterpret_cast<const char*>(list.front().data()), list.front().size()}),
            std::make_pair(16U, 16U));
  const auto loaded = default_icon_loader(embedded_assets())();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(png_size({reinterpret_cast<const char*>(loaded->png.data()), loaded->png.size()}),
            std::make_pair(32U, 32U));
}

TEST(EmbeddedAssets, the_ico_file_holds_the_seven_sizes_as_png_images) {
  const AssetEntry* entry = find_asset(embedded_assets(), "/icons/icon.ico");
  ASSERT_NE(entry, nullptr);
  const auto ico = decompress_asset(embedded_assets(), *entry);
  ASSERT_TRUE(ico.has_value());
  const auto u16 = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>((*ico)[i]) | static_cast<unsigned char>((*ico)[i + 1])
                                                                                  << 8);
  };
  const auto u32 = [&](std::size_t i) { return u16(i) | u16(i + 2) << 16; };
  ASSERT_GE(ico->size(), 6U + 7U * 16U);
  EXPECT_EQ(u16(0), 0U);
  EXPECT_EQ(u16(2), 1U);
  ASSERT_EQ(u16(4), 7U);
  const std::uint32_t sizes[] = {16, 24, 32, 48, 64, 128, 256};
  for (std::size_t i = 0; i < 7; ++i) {
    const std::size_t dir = 6 + 16 * i;
    const std::uint32_t side =
        static_cast<unsigned char>((*ico)[dir]) == 0 ? 256 : static_cast<unsigned char>((*ico)[dir]);
    EXPECT_EQ(side, sizes[i]);
    EXPECT_EQ(u16(dir + 6), 32U) << "bits per pixel";
    const std::uint32_t length = u32(dir + 8);
    const std::uint32_t offset = u32(dir + 12);
    ASSERT_LE(std::uint64_t{offset} + length, ico->size());
    EXPECT_EQ(png_size(std::string_view(*ico).substr(offset, length)), std::make_pair(sizes[i], sizes[i]));
  }
}

}  // namespace
}  // namespace pemo::webapp
