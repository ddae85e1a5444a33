#include "webapp/asset_table.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace pemo::webapp {
namespace {

// A small table built the way the build tool builds the real one: WebP files as they are,
// everything else as Brotli streams.
class Fixture {
 public:
  explicit Fixture(const std::map<std::string, std::string>& files) {
    for (const auto& [key, raw] : files) {
      keys_.push_back(key);
      if (key.ends_with(".webp")) {
        entries_.push_back(AssetEntry{{}, blob_.size(), raw.size(), raw.size(), AssetStorage::plain});
        blob_.insert(blob_.end(), raw.begin(), raw.end());
        continue;
      }
      std::string packed(BrotliEncoderMaxCompressedSize(raw.size()) + 64, '\0');
      std::size_t size = packed.size();
      EXPECT_TRUE(BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                                        reinterpret_cast<const std::uint8_t*>(raw.data()), &size,
                                        reinterpret_cast<std::uint8_t*>(packed.data())));
      entries_.push_back(AssetEntry{{}, blob_.size(), size, raw.size()});
      blob_.insert(blob_.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].key = keys_[i];
  }
  [[nodiscard]] EmbeddedAssetTable table() const { return {entries_, blob_.data()}; }
  std::vector<unsigned char>& blob() { return blob_; }

 private:
  std::vector<std::string> keys_;
  std::vector<AssetEntry> entries_;
  std::vector<unsigned char> blob_;
};

const std::string kWebp = std::string("RIFF\x10\0\0\0WEBPVP8L", 16) + "pixels";

Fixture site() {
  return Fixture({
      {"/index.html", "<title>workbench</title>"},
      {"/optimizer.html", "<title>optimizer</title>"},
      {"/pet.html", "<title>pet</title>"},
      {"/assets/pet-aDzXXWwI.js", "export {};"},
      {"/assets/userPreferences-Ab12Cd34.css", "body{}"},
      {"/sprites/happy_start.webp", kWebp},
      {"/sprites/skins/jinli/happy_start.webp", kWebp},
      {"/docs/index.html", "<title>docs</title>"},
  });
}

TEST(AssetTable, request_paths_resolve_by_the_fallback_rules) {
  const Fixture f = site();
  struct Case {
    std::string_view request;
    std::string_view key;
  };
  const Case cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/pet.html", "/pet.html"},
      {"/optimizer", "/optimizer.html"},
      {"/pet", "/pet.html"},
      {"/pet/", "/pet.html"},
      {"pet.html", "/pet.html"},
      {"/docs", "/docs/index.html"},
      {"/sprites/skins/jinli", "/index.html"},
      {"/sprites/skins/jinli/happy_start.webp", "/sprites/skins/jinli/happy_start.webp"},
      {"/sprites/skins/jinli/Happy_Start.webp", "/index.html"},  // keys are byte-exact
      {"/sprites/happy%5Fstart.webp", "/sprites/happy_start.webp"},
      {"/sprites/happy%5fstart.webp", "/sprites/happy_start.webp"},
      {"/%70et.html", "/pet.html"},
      {"/sprites/happy%5start.webp", "/index.html"},  // a "%" without two hex digits stays
      {"/pet.html%", "/index.html"},
      {"//pet.html", "/index.html"},   // only one leading "/" is removed
      {"/pet.html//", "/index.html"},  // only one trailing "/" is removed
      {"/%E4%B8", "/index.html"},      // ill-formed UTF-8 after decoding
  };
  for (const Case& c : cases) {
    const AssetEntry* entry = resolve_request_path(f.table(), c.request);
    ASSERT_NE(entry, nullptr) << c.request;
    EXPECT_EQ(entry->key, c.key) << c.request;
  }
}

TEST(AssetTable, decoding_replaces_ill_formed_utf8_and_keeps_stray_percent_signs) {
  EXPECT_EQ(normalise_request_path("/%E4%B8"), "\xEF\xBF\xBD");
  EXPECT_EQ(normalise_request_path("/%E6%B1%80"), "汀");
  EXPECT_EQ(normalise_request_path("/a%2"), "a%2");
  EXPECT_EQ(normalise_request_path("/a%zz"), "a%zz");
  EXPECT_EQ(normalise_request_path("/a%2F"), "a/");
  EXPECT_EQ(normalise_request_path("/"), "index.html");
}

TEST(AssetTable, without_a_workbench_page_an_unknown_path_fails) {
  const Fixture f(std::map<std::string, std::string>{{"/pet.html", "pet"}});
  EXPECT_EQ(resolve_request_path(f.table(), "/nothing"), nullptr);
  EXPECT_FALSE(serve_asset(f.table(), "/").has_value());
  EXPECT_TRUE(serve_asset(f.table(), "/pet").has_value());
}

TEST(AssetTable, served_files_are_decompressed_with_their_content_type) {
  const Fixture f = site();
  struct Case {
    std::string_view request;
    std::string_view type;
    std::string_view body;
  };
  const Case cases[] = {
      {"/pet", "text/html", "<title>pet</title>"},
      {"/assets/pet-aDzXXWwI.js", "text/javascript", "export {};"},
      {"/assets/userPreferences-Ab12Cd34.css", "text/css", "body{}"},
      {"/sprites/happy_start.webp", "image/webp", kWebp},
      {"/sprites/HAPPY_START.webp", "text/html", "<title>workbench</title>"},
  };
  for (const Case& c : cases) {
    const auto served = serve_asset(f.table(), c.request);
    ASSERT_TRUE(served.has_value()) << c.request;
    EXPECT_EQ(served->content_type, c.type) << c.request;
    EXPECT_EQ(served->bytes, c.body) << c.request;
  }
}

TEST(AssetTable, content_type_comes_from_the_extension_or_the_file_header) {
  struct Case {
    std::string_view key;
    std::string bytes;
    std::string_view type;
  };
  const Case cases[] = {
      {"/a.html", "", "text/html"},
      {"/a.js", "", "text/javascript"},
      {"/a.css", "", "text/css"},
      {"/a.webp", kWebp, "image/webp"},
      {"/no-extension", kWebp, "image/webp"},
      {"/a.webp", "RIFF....WAVE", "application/octet-stream"},
      {"/icon", "\x89PNG\r\n\x1a\n....", "image/png"},
      {"/a.bin", "plain", "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(content_type_for(c.key, c.bytes), c.type) << c.key;
}

TEST(AssetTable, a_damaged_stream_is_not_served) {
  Fixture f(std::map<std::string, std::string>{{"/index.html", std::string(4096, 'x')}});
  for (std::size_t i = 0; i < f.blob().size(); ++i) f.blob()[i] ^= 0x5A;
  EXPECT_FALSE(decompress_asset(f.table(), f.table().entries[0]).has_value());
  EXPECT_FALSE(serve_asset(f.table(), "/").has_value());
}

TEST(AssetTable, a_plain_entry_whose_sizes_disagree_is_not_served) {
  Fixture f(std::map<std::string, std::string>{{"/sprites/idle_loop.webp", kWebp}});
  AssetEntry entry = f.table().entries[0];
  ASSERT_EQ(entry.storage, AssetStorage::plain);
  EXPECT_EQ(decompress_asset(f.table(), entry).value(), kWebp);
  entry.stored_size -= 1;
  EXPECT_FALSE(decompress_asset(f.table(), entry).has_value());
}

TEST(AssetTable, the_resolver_serves_through_the_host_interface) {
  const Fixture f = site();
  const platform::AssetResolver resolve = make_asset_resolver(f.table());
  const auto served = resolve("/optimizer");
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->bytes, "<title>optimizer</title>");
}

}  // namespace
}  // namespace pemo::webapp
