#include "webapp/access_list.hpp"

#include <algorithm>
#include <string>

namespace pemo::webapp {
namespace {

// Keys in byte order; 2 marks the keys that carry two identical grants.
constexpr AccessRule kRules[] = {
    {"plugin:app|bundle_type", 1},
    {"plugin:app|framework_version", 1},
    {"plugin:app|identifier", 1},
    {"plugin:app|name", 1},
    {"plugin:app|register_listener", 1},
    {"plugin:app|remove_listener", 1},
    {"plugin:app|supports_multiple_windows", 1},
    {"plugin:app|version", 1},
    {"plugin:event|emit", 2},
    {"plugin:event|emit_to", 2},
    {"plugin:event|listen", 2},
    {"plugin:event|unlisten", 2},
    {"plugin:global-shortcut|is_registered", 1},
    {"plugin:global-shortcut|register", 1},
    {"plugin:global-shortcut|unregister", 1},
    {"plugin:global-shortcut|unregister_all", 1},
    {"plugin:image|from_bytes", 1},
    {"plugin:image|from_path", 1},
    {"plugin:image|new", 1},
    {"plugin:image|rgba", 1},
    {"plugin:image|size", 1},
    {"plugin:menu|append", 1},
    {"plugin:menu|create_default", 1},
    {"plugin:menu|get", 1},
    {"plugin:menu|insert", 1},
    {"plugin:menu|is_checked", 1},
    {"plugin:menu|is_enabled", 1},
    {"plugin:menu|items", 1},
    {"plugin:menu|new", 1},
    {"plugin:menu|popup", 1},
    {"plugin:menu|prepend", 1},
    {"plugin:menu|remove", 1},
    {"plugin:menu|remove_at", 1},
    {"plugin:menu|set_accelerator", 1},
    {"plugin:menu|set_as_app_menu", 1},
    {"plugin:menu|set_as_help_menu_for_nsapp", 1},
    {"plugin:menu|set_as_window_menu", 1},
    {"plugin:menu|set_as_windows_menu_for_nsapp", 1},
    {"plugin:menu|set_checked", 1},
    {"plugin:menu|set_enabled", 1},
    {"plugin:menu|set_icon", 1},
    {"plugin:menu|set_text", 1},
    {"plugin:menu|text", 1},
    {"plugin:path|basename", 1},
    {"plugin:path|dirname", 1},
    {"plugin:path|extname", 1},
    {"plugin:path|is_absolute", 1},
    {"plugin:path|join", 1},
    {"plugin:path|normalize", 1},
    {"plugin:path|resolve", 1},
    {"plugin:path|resolve_directory", 1},
    {"plugin:path|resolve_external_bin", 1},
    {"plugin:resources|close", 1},
    {"plugin:tray|get_by_id", 1},
    {"plugin:tray|new", 1},
    {"plugin:tray|remove_by_id", 1},
    {"plugin:tray|set_icon", 1},
    {"plugin:tray|set_icon_as_template", 1},
    {"plugin:tray|set_icon_templated", 1},
    {"plugin:tray|set_icon_with_as_template", 1},
    {"plugin:tray|set_menu", 1},
    {"plugin:tray|set_native_icon", 1},
    {"plugin:tray|set_show_menu_on_left_click", 1},
    {"plugin:tray|set_show_menu_on_right_click", 1},
    {"plugin:tray|set_temp_dir_path", 1},
    {"plugin:tray|set_title", 1},
    {"plugin:tray|set_tooltip", 1},
    {"plugin:tray|set_visible", 1},
    {"plugin:tray|show_menu", 1},
    {"plugin:webview|get_all_webviews", 1},
    {"plugin:webview|internal_toggle_devtools", 1},
    {"plugin:webview|webview_position", 1},
    {"plugin:webview|webview_size", 1},
    {"plugin:window|activity_name", 2},
    {"plugin:window|available_monitors", 2},
    {"plugin:window|close", 1},
    {"plugin:window|current_monitor", 2},
    {"plugin:window|cursor_position", 2},
    {"plugin:window|get_all_windows", 2},
    {"plugin:window|hide", 1},
    {"plugin:window|inner_position", 2},
    {"plugin:window|inner_size", 2},
    {"plugin:window|internal_toggle_maximize", 2},
    {"plugin:window|is_always_on_top", 2},
    {"plugin:window|is_closable", 2},
    {"plugin:window|is_decorated", 2},
    {"plugin:window|is_enabled", 2},
    {"plugin:window|is_focused", 2},
    {"plugin:window|is_fullscreen", 2},
    {"plugin:window|is_maximizable", 2},
    {"plugin:window|is_maximized", 2},
    {"plugin:window|is_minimizable", 2},
    {"plugin:window|is_minimized", 2},
    {"plugin:window|is_resizable", 2},
    {"plugin:window|is_visible", 2},
    {"plugin:window|monitor_from_point", 2},
    {"plugin:window|outer_position", 2},
    {"plugin:window|outer_size", 2},
    {"plugin:window|primary_monitor", 2},
    {"plugin:window|scale_factor", 2},
    {"plugin:window|scene_identifier", 2},
    {"plugin:window|set_focus", 1},
    {"plugin:window|set_ignore_cursor_events", 1},
    {"plugin:window|set_position", 1},
    {"plugin:window|set_visible_on_all_workspaces", 1},
    {"plugin:window|show", 1},
    {"plugin:window|start_dragging", 1},
    {"plugin:window|start_resize_dragging", 1},
    {"plugin:window|theme", 2},
    {"plugin:window|title", 2},
};

// The window module's changing operations left out of the grants, and the one global-shortcut
// command not granted.
constexpr std::string_view kRefused[] = {
    "plugin:global-shortcut|register_all",
    "plugin:window|center",
    "plugin:window|create",
    "plugin:window|destroy",
    "plugin:window|maximize",
    "plugin:window|minimize",
    "plugin:window|set_always_on_bottom",
    "plugin:window|set_always_on_top",
    "plugin:window|set_decorations",
    "plugin:window|set_fullscreen",
    "plugin:window|set_max_size",
    "plugin:window|set_min_size",
    "plugin:window|set_resizable",
    "plugin:window|set_shadow",
    "plugin:window|set_size",
    "plugin:window|set_size_constraints",
    "plugin:window|set_skip_taskbar",
    "plugin:window|set_title",
    "plugin:window|toggle_maximize",
    "plugin:window|unmaximize",
    "plugin:window|unminimize",
};

}  // namespace

const IpcAccessList& ipc_access_list() {
  static const IpcAccessList list{kRules, AccessGrant{}, kRefused};
  return list;
}

bool is_framework_command(std::string_view key) { return key.starts_with("plugin:"); }

platform::Status check_framework_command(const IpcAccessList& list, std::string_view key, std::string_view window_label,
                                         bool local) {
  const auto rule = std::lower_bound(list.rules.begin(), list.rules.end(), key,
                                     [](const AccessRule& r, std::string_view k) { return r.key < k; });
  const bool granted_key = rule != list.rules.end() && rule->key == key;
  if (granted_key) {
    const auto& windows = list.grant.windows;
    const bool window_matches = std::find(windows.begin(), windows.end(), window_label) != windows.end();
    if ((local || !list.grant.local_only) && window_matches) return {};
  }
  const bool known = granted_key || std::find(list.refused_commands.begin(), list.refused_commands.end(), key) !=
                                        list.refused_commands.end();
  if (!known) return std::unexpected("Command " + std::string(key) + " not found");
  return std::unexpected("Command " + std::string(key) + " not allowed by ACL");
}

}  // namespace pemo::webapp
