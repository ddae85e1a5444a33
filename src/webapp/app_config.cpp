#include "webapp/app_config.hpp"

#include <array>

#include "core/app_version.hpp"
#include "core/diagnostics.hpp"

namespace pemo::webapp {

std::vector<platform::WindowSpec> window_definitions() {
  platform::WindowSpec pet;
  pet.label = "pet";
  pet.page = "pet.html";
  pet.title = "汀禾";
  pet.width = 180;
  pet.height = 220;
  pet.resizable = false;
  pet.focus_on_show = false;
  pet.focusable = false;
  pet.visible = true;

  platform::WindowSpec optimizer;
  optimizer.label = "optimizer";
  optimizer.page = "optimizer.html";
  optimizer.title = "汀禾 · 提示词优化";
  optimizer.width = 412;
  optimizer.height = 480;
  optimizer.min_width = 340;
  optimizer.min_height = 280;
  optimizer.resizable = true;
  optimizer.focus_on_show = true;
  optimizer.focusable = true;
  optimizer.visible = false;

  for (platform::WindowSpec* w : {&pet, &optimizer}) {
    w->transparent = true;
    w->decorations = false;
    w->always_on_top = true;
    w->skip_taskbar = true;
    w->shadow = false;
    w->accept_first_mouse = true;
  }
  return {pet, optimizer};
}

AppConfiguration app_configuration() {
  return AppConfiguration{
      .product_name = std::string(kProductName),
      .version = std::string(core::kAppVersion),
      .identifier = std::string(kIdentifier),
      .windows = window_definitions(),
      .frontend_dist = "../dist",
      .icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.ico"},
  };
}

PackageInformation package_information() {
  return PackageInformation{
      .name = std::string(kProductName),
      .version = SemanticVersion{.major = 2, .minor = 1, .patch = 7, .pre_release = {}, .build_metadata = {}},
      .authors = {"pemo"},
      .description = "汀禾 · 桌面伴侣与专业角色提示词优化助手",
      .short_name = "pemo-desk-buddy",
  };
}

namespace {

constexpr int kStandardIconSize = 32;
constexpr std::array<int, 7> kIconSizes{16, 24, 32, 48, 64, 128, 256};

}  // namespace

std::expected<WindowIcon, std::string> embedded_icon(const EmbeddedAssetTable& assets, int size) {
  const std::string key = "/icons/" + std::to_string(size) + "x" + std::to_string(size) + ".png";
  const AssetEntry* entry = find_asset(assets, key);
  if (entry == nullptr) return std::unexpected("no " + key + " among the embedded files");
  auto bytes = decompress_asset(assets, *entry);
  if (!bytes) return std::unexpected(bytes.error());
  return WindowIcon{std::vector<unsigned char>(bytes->begin(), bytes->end())};
}

IconLoader default_icon_loader(const EmbeddedAssetTable& assets) {
  return [&assets] { return embedded_icon(assets, kStandardIconSize); };
}

std::vector<std::vector<unsigned char>> embedded_icon_list(const EmbeddedAssetTable& assets) {
  std::vector<std::vector<unsigned char>> icons;
  for (const int size : kIconSizes) {
    if (auto icon = embedded_icon(assets, size)) icons.push_back(std::move(icon->png));
  }
  return icons;
}

AppContext build_app_context(EmbeddedAssetTable assets, const IconLoader& load_icon) {
  AppContext context;
  context.configuration = app_configuration();
  context.assets = assets;
  if (auto icon = load_icon ? load_icon() : std::unexpected(std::string("no icon resource"))) {
    context.default_window_icon = std::move(*icon);
  } else {
    core::diagnostic("App",
                     "failed to load the default window icon from the application icon resource: " + icon.error());
  }
  context.package = package_information();
  context.access_list = &ipc_access_list();
  return context;
}

}  // namespace pemo::webapp
