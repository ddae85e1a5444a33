#include "webapp/app_config.hpp"

#include <gtest/gtest.h>

#include <set>

namespace pemo::webapp {
namespace {

TEST(AppConfig, defines_the_pet_and_optimizer_windows_exactly) {
  const auto windows = window_definitions();
  ASSERT_EQ(windows.size(), 2U);
  const platform::WindowSpec& pet = windows[0];
  const platform::WindowSpec& opt = windows[1];
  EXPECT_EQ(pet.label, "pet");
  EXPECT_EQ(pet.page, "pet.html");
  EXPECT_EQ(pet.title, "汀禾");
  EXPECT_EQ(pet.width, 180);
  EXPECT_EQ(pet.height, 220);
  EXPECT_FALSE(pet.min_width.has_value());
  EXPECT_FALSE(pet.min_height.has_value());
  EXPECT_FALSE(pet.resizable);
  EXPECT_FALSE(pet.focus_on_show);
  EXPECT_FALSE(pet.focusable);
  EXPECT_TRUE(pet.visible);

  EXPECT_EQ(opt.label, "optimizer");
  EXPECT_EQ(opt.page, "optimizer.html");
  EXPECT_EQ(opt.title, "汀禾 · 提示词优化");
  EXPECT_EQ(opt.width, 412);
  EXPECT_EQ(opt.height, 480);
  EXPECT_EQ(opt.min_width, 340);
  EXPECT_EQ(opt.min_height, 280);
  EXPECT_TRUE(opt.resizable);
  EXPECT_TRUE(opt.focus_on_show);
  EXPECT_TRUE(opt.focusable);
  EXPECT_FALSE(opt.visible);

  std::set<std::string> labels;
  for (const auto& w : windows) {
    labels.insert(w.label);
    EXPECT_TRUE(w.transparent);
    EXPECT_FALSE(w.decorations);
    EXPECT_TRUE(w.always_on_top);
    EXPECT_TRUE(w.skip_taskbar);
    EXPECT_FALSE(w.shadow);
    EXPECT_TRUE(w.accept_first_mouse);
  }
  EXPECT_EQ(labels.size(), 2U);
  EXPECT_FALSE(labels.contains("main"));
}

TEST(AppConfig, identity_and_package_information) {
  const AppConfiguration config = app_configuration();
  EXPECT_EQ(config.product_name, "PemoDeskBuddy");
  EXPECT_EQ(config.version, "2.1.7");
  EXPECT_EQ(config.identifier, "com.pemo.deskbuddy");
  EXPECT_EQ(config.identifier.size(), 18U);
  EXPECT_EQ(config.frontend_dist, "../dist");
  const PackageInformation package = package_information();
  EXPECT_EQ(package.version, (SemanticVersion{2, 1, 7, "", ""}));
  EXPECT_EQ(package.description, "汀禾 · 桌面伴侣与专业角色提示词优化助手");
  EXPECT_EQ(package.short_name, "pemo-desk-buddy");
}

TEST(AppConfig, context_keeps_the_assets_and_goes_on_without_an_icon) {
  const AssetEntry entry{"/index.html", 0, 1, 1};
  const unsigned char blob[] = {0};
  const EmbeddedAssetTable assets{std::span<const AssetEntry>(&entry, 1), blob};

  const AppContext without =
      build_app_context(assets, [] { return std::expected<WindowIcon, std::string>(std::unexpected("gone")); });
  EXPECT_FALSE(without.default_window_icon.has_value());
  EXPECT_EQ(without.assets.entries.data(), &entry);
  EXPECT_EQ(without.assets.blob, blob);
  EXPECT_EQ(without.access_list, &ipc_access_list());
  EXPECT_EQ(without.configuration.windows.size(), 2U);

  const AppContext with = build_app_context(assets, [] {
    return std::expected<WindowIcon, std::string>(WindowIcon{{1, 2, 3}});
  });
  ASSERT_TRUE(with.default_window_icon.has_value());
  EXPECT_EQ(with.default_window_icon->png.size(), 3U);
}

}  // namespace
}  // namespace pemo::webapp
