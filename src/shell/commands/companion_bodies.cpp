// Commands over the companion files and the companion switch. Every file command resolves the
// application-data folder anew; only the two readers take the companion configuration lock.
#include "shell/commands/bodies.hpp"

#include "companion_store/companion_config.hpp"
#include "companion_store/companion_overlay_files.hpp"
#include "companion_store/companion_snapshot.hpp"
#include "companion_store/companion_stamp.hpp"
#include "core/unicode.hpp"
#include "ipc/events.hpp"
#include "shell/companion_switch.hpp"
#include "shell/tray_menu.hpp"

namespace pemo::shell::commands {

namespace {

struct EnabledArgs {
  bool enabled = false;
};
struct OverlayArgs {
  std::string json;
};
struct PackArgs {
  std::string filename;
  std::string content;
};
struct PackNameArgs {
  std::string filename;
};

const core::json::RecordFields<EnabledArgs>& describe(std::type_identity<EnabledArgs>) {
  static const core::json::RecordFields<EnabledArgs> fields{"EnabledArgs",
                                                            {core::json::field("enabled", &EnabledArgs::enabled)}};
  return fields;
}
const core::json::RecordFields<OverlayArgs>& describe(std::type_identity<OverlayArgs>) {
  static const core::json::RecordFields<OverlayArgs> fields{"OverlayArgs",
                                                            {core::json::field("json", &OverlayArgs::json)}};
  return fields;
}
const core::json::RecordFields<PackArgs>& describe(std::type_identity<PackArgs>) {
  static const core::json::RecordFields<PackArgs> fields{
      "PackArgs",
      {core::json::field("filename", &PackArgs::filename), core::json::field("content", &PackArgs::content)}};
  return fields;
}
const core::json::RecordFields<PackNameArgs>& describe(std::type_identity<PackNameArgs>) {
  static const core::json::RecordFields<PackNameArgs> fields{"PackNameArgs",
                                                             {core::json::field("filename", &PackNameArgs::filename)}};
  return fields;
}

template <class T>
ipc::Result<T> shown(companion_store::FileResult<T> result) {
  if (!result) return std::unexpected(std::move(result.error().text));
  return std::move(*result);
}

// Runs `operation` on the folder (a failure to resolve it is the framework's text).
template <class Operation>
auto in_folder(state::App& app, Operation operation) -> decltype(shown(operation(std::filesystem::path()))) {
  const auto folder = app.host.app_data_dir();
  if (!folder) return std::unexpected(folder.error());
  return shown(operation(*folder));
}

// The two readers are serialised by the companion configuration lock, which holds the seeded flag.
template <class Read>
auto under_config_lock(state::App& app, Read read)
    -> decltype(shown(read(std::declval<bool&>(), std::filesystem::path()))) {
  const auto folder = app.host.app_data_dir();
  if (!folder) return std::unexpected(folder.error());
  auto result =
      app.state.companion_config_lock.with_or_reject([&](bool& seeded) { return shown(read(seeded, *folder)); });
  if (!result) return std::unexpected(std::move(result.error()));
  return std::move(*result);
}

// A change the pages made: on success every page hears of it; the answer is the new stamp.
ipc::Result<std::string> announce_change(state::App& app, ipc::Result<std::string> stamp) {
  if (stamp) ipc::event::emit_null(app.host, ipc::event::kCompanionOverlayUpdated);
  return stamp;
}

void attach_file_readers(ipc::Dispatcher& d, state::App& app) {
  d.attach("read_companion_config", [&app]() -> ipc::Result<std::string> {
    return under_config_lock(app, companion_store::ensure_companion_config);
  });
  d.attach("read_companion_snapshot", [&app]() -> ipc::Result<companion_store::CompanionSnapshot> {
    return under_config_lock(app, companion_store::load_companion_snapshot);
  });
  d.attach("companion_config_stamp", [&app]() -> ipc::Result<std::string> {
    return in_folder(app, companion_store::compute_companion_config_stamp);
  });
  d.attach("companion_config_path", [&app]() -> ipc::Result<std::string> {
    return in_folder(app, [](const std::filesystem::path& folder) -> companion_store::FileResult<std::string> {
      return core::unicode::to_valid_utf8((folder / companion_store::kScriptFileName).string());
    });
  });
}

void attach_file_changes(ipc::Dispatcher& d, state::App& app) {
  // The overlay holds the selection the tray shows: a new or removed one relabels it.
  d.attach<OverlayArgs>("save_companion_overlay", [&app](const OverlayArgs& args) {
    auto stamp =
        in_folder(app, [&](const auto& folder) { return companion_store::write_companion_overlay(folder, args.json); });
    refresh_tray_menu_texts(app);
    return announce_change(app, std::move(stamp));
  });
  d.attach("reset_companion_overlay", [&app]() {
    auto stamp = in_folder(app, companion_store::reset_companion_overlay_file);
    refresh_tray_menu_texts(app);
    return announce_change(app, std::move(stamp));
  });
  d.attach<PackArgs>("import_companion_pack", [&app](const PackArgs& args) {
    return announce_change(app, in_folder(app, [&](const auto& folder) {
                             return companion_store::import_companion_pack_file(folder, args.filename, args.content);
                           }));
  });
  d.attach<PackNameArgs>("delete_companion_pack", [&app](const PackNameArgs& args) {
    return announce_change(app, in_folder(app, [&](const auto& folder) {
                             return companion_store::delete_companion_pack_file(folder, args.filename);
                           }));
  });
}

void attach_switch(ipc::Dispatcher& d, state::App& app) {
  d.attach("get_companion_enabled", [&app]() -> ipc::Result<bool> {
    return app.state.companion_controller.with_or_reject(
        [](const companion::CompanionController& c) { return c.companion_enabled; });
  });
  d.attach<EnabledArgs>("set_companion_enabled", [&app](const EnabledArgs& args) -> ipc::Result<bool> {
    return apply_companion_enabled(app, args.enabled);
  });
}

}  // namespace

void attach_companion_bodies(ipc::Dispatcher& d, state::App& app) {
  attach_file_readers(d, app);
  attach_file_changes(d, app);
  attach_switch(d, app);
}

}  // namespace pemo::shell::commands
