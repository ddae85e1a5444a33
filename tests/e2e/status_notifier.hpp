// The tray as a desktop panel sees it: a stand-in StatusNotifierWatcher (the service a panel runs
// so that tray icons register with it), and a reader of the registered item's icon and dbusmenu
// that clicks the icon and the menu's entries as the panel does when the user chooses one.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pemo::e2e {

// Owns org.kde.StatusNotifierWatcher on the session bus, writes "ready" to `report` once it does and
// then "item <bus name> <object path>" for every item that registers. It runs until it is stopped.
int run_status_notifier_watcher(const std::filesystem::path& report);

// The item last written to the watcher's report, or none yet.
struct TrayItemAddress {
  std::string bus_name;
  std::string object_path;
};
[[nodiscard]] std::expected<TrayItemAddress, std::string> registered_tray_item(const std::filesystem::path& report);

struct TrayMenuEntry {
  int id = 0;
  std::string label;
};

// Talks to the item over a private session-bus connection of its own (any thread).
class TrayItemReader {
 public:
  explicit TrayItemReader(TrayItemAddress item);
  ~TrayItemReader();
  TrayItemReader(const TrayItemReader&) = delete;
  TrayItemReader& operator=(const TrayItemReader&) = delete;

  // The sizes of the item's icon pixmaps (width x height each).
  [[nodiscard]] std::expected<std::vector<std::pair<int, int>>, std::string> icon_pixmap_sizes();
  // Whether the item says it is only a menu (a panel then never calls Activate).
  [[nodiscard]] std::expected<bool, std::string> item_is_menu();
  // A left click on the icon, as a panel reports it.
  [[nodiscard]] std::expected<void, std::string> activate();
  // A panel that shows no dbusmenu asks the item to open its own menu at a point of the screen.
  [[nodiscard]] std::expected<void, std::string> context_menu();
  // The menu's top-level entries in order, separators included with the label "-".
  [[nodiscard]] std::expected<std::vector<TrayMenuEntry>, std::string> menu();
  // Chooses an entry as a panel does on a click.
  [[nodiscard]] std::expected<void, std::string> click(int id);

 private:
  // One of the item's methods that take the pointer's position.
  [[nodiscard]] std::expected<void, std::string> call_item(const char* method);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pemo::e2e
