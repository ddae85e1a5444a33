#include "status_notifier.hpp"

#include <gio/gio.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace pemo::e2e {
namespace {

constexpr const char* kWatcherXml = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

struct Watcher {
  std::ofstream report;
  std::vector<std::string> items;
};

// An item names itself by its object path (the sender is its bus name) or by a bus name (its
// object path is then the standard one).
void register_item(GDBusMethodInvocation* invocation, Watcher& watcher, const char* service) {
  const std::string sender = g_dbus_method_invocation_get_sender(invocation);
  const std::string named = service;
  const bool is_path = named.starts_with('/');
  const std::string bus_name = is_path ? sender : named;
  const std::string path = is_path ? named : "/StatusNotifierItem";
  watcher.items.push_back(bus_name + path);
  watcher.report << "item " << bus_name << " " << path << std::endl;
  g_dbus_connection_emit_signal(g_dbus_method_invocation_get_connection(invocation), nullptr, "/StatusNotifierWatcher",
                                "org.kde.StatusNotifierWatcher", "StatusNotifierItemRegistered",
                                g_variant_new("(s)", (bus_name + path).c_str()), nullptr);
}

void on_method(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* parameters,
               GDBusMethodInvocation* invocation, gpointer data) {
  auto& watcher = *static_cast<Watcher*>(data);
  const char* service = nullptr;
  g_variant_get(parameters, "(&s)", &service);
  if (std::string_view(method) == "RegisterStatusNotifierItem") register_item(invocation, watcher, service);
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_property(GDBusConnection*, const char*, const char*, const char*, const char* property, GError**,
                      gpointer data) {
  const auto& watcher = *static_cast<Watcher*>(data);
  const std::string_view name(property);
  if (name == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(TRUE);
  if (name == "ProtocolVersion") return g_variant_new_int32(0);
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  for (const auto& item : watcher.items) g_variant_builder_add(&items, "s", item.c_str());
  return g_variant_builder_end(&items);
}

std::string error_text(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return text;
}

}  // namespace

int run_status_notifier_watcher(const std::filesystem::path& report) {
  Watcher watcher{std::ofstream(report), {}};
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) return 2;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
  static const GDBusInterfaceVTable vtable{on_method, on_property, nullptr, {}};
  if (g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable, &watcher, nullptr,
                                        nullptr) == 0) {
    return 2;
  }
  // The name is asked for once the object answers, so an item that sees the name can register.
  g_bus_own_name_on_connection(
      bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const char*, gpointer data) { static_cast<Watcher*>(data)->report << "ready" << std::endl; },
      nullptr, &watcher, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}

std::expected<TrayItemAddress, std::string> registered_tray_item(const std::filesystem::path& report) {
  std::ifstream in(report);
  std::string line;
  std::optional<TrayItemAddress> last;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    TrayItemAddress item;
    if (words >> word >> item.bus_name >> item.object_path && word == "item") last = item;
  }
  if (!last) return std::unexpected(std::string("no item has registered"));
  return *last;
}

struct TrayItemReader::State {
  TrayItemAddress item;
  GDBusConnection* bus = nullptr;

  ~State() {
    if (bus != nullptr) g_object_unref(bus);
  }

  std::expected<GVariant*, std::string> call(const std::string& path, const char* interface, const char* method,
                                             GVariant* parameters, const char* reply_type) const {
    if (bus == nullptr) return std::unexpected(std::string("no session bus"));
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, item.bus_name.c_str(), path.c_str(), interface, method, parameters,
                                    G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (reply == nullptr) return std::unexpected(error_text(error));
    return reply;
  }

  std::expected<GVariant*, std::string> item_property(const char* name) const {
    auto reply = call(item.object_path, "org.freedesktop.DBus.Properties", "Get",
                      g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), "(v)");
    if (!reply) return std::unexpected(reply.error());
    GVariant* value = nullptr;
    g_variant_get(*reply, "(v)", &value);
    g_variant_unref(*reply);
    return value;
  }
};

TrayItemReader::TrayItemReader(TrayItemAddress item) : state_(std::make_unique<State>()) {
  state_->item = std::move(item);
  GError* error = nullptr;
  // A private connection: its calls do not wait on the main loop of the process they are made from.
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address == nullptr) {
    (void)error_text(error);  // every call then answers that there is no session bus
    return;
  }
  state_->bus = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  g_free(address);
  if (state_->bus == nullptr) (void)error_text(error);
}

TrayItemReader::~TrayItemReader() = default;

std::expected<std::vector<std::pair<int, int>>, std::string> TrayItemReader::icon_pixmap_sizes() {
  auto value = state_->item_property("IconPixmap");
  if (!value) return std::unexpected(value.error());
  std::vector<std::pair<int, int>> sizes;
  if (g_variant_is_of_type(*value, G_VARIANT_TYPE("a(iiay)"))) {
    for (gsize i = 0; i < g_variant_n_children(*value); ++i) {
      GVariant* pixmap = g_variant_get_child_value(*value, i);
      GVariant* bytes = g_variant_get_child_value(pixmap, 2);
      int width = 0;
      int height = 0;
      g_variant_get_child(pixmap, 0, "i", &width);
      g_variant_get_child(pixmap, 1, "i", &height);
      // Only a pixmap with all its pixels counts.
      if (g_variant_n_children(bytes) == static_cast<gsize>(width) * static_cast<gsize>(height) * 4)
        sizes.emplace_back(width, height);
      g_variant_unref(bytes);
      g_variant_unref(pixmap);
    }
  }
  g_variant_unref(*value);
  return sizes;
}

std::expected<bool, std::string> TrayItemReader::item_is_menu() {
  auto value = state_->item_property("ItemIsMenu");
  if (!value) return std::unexpected(value.error());
  const bool menu_only = g_variant_is_of_type(*value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(*value) != FALSE;
  g_variant_unref(*value);
  return menu_only;
}

std::expected<void, std::string> TrayItemReader::call_item(const char* method) {
  auto reply =
      state_->call(state_->item.object_path, "org.kde.StatusNotifierItem", method, g_variant_new("(ii)", 0, 0), "()");
  if (!reply) return std::unexpected(reply.error());
  g_variant_unref(*reply);
  return {};
}

std::expected<void, std::string> TrayItemReader::activate() { return call_item("Activate"); }

std::expected<void, std::string> TrayItemReader::context_menu() { return call_item("ContextMenu"); }

std::expected<std::vector<TrayMenuEntry>, std::string> TrayItemReader::menu() {
  auto path = state_->item_property("Menu");
  if (!path) return std::unexpected(path.error());
  const std::string menu_path = g_variant_get_string(*path, nullptr);
  g_variant_unref(*path);
  auto reply = state_->call(menu_path, "com.canonical.dbusmenu", "GetLayout",
                            g_variant_new("(ii@as)", 0, 1, g_variant_new_strv(nullptr, 0)), "(u(ia{sv}av))");
  if (!reply) return std::unexpected(reply.error());
  GVariant* root = g_variant_get_child_value(*reply, 1);
  GVariant* children = g_variant_get_child_value(root, 2);
  std::vector<TrayMenuEntry> entries;
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    GVariant* boxed = g_variant_get_child_value(children, i);
    GVariant* child = g_variant_get_variant(boxed);
    GVariant* properties = g_variant_get_child_value(child, 1);
    TrayMenuEntry entry;
    g_variant_get_child(child, 0, "i", &entry.id);
    const char* text = nullptr;
    const char* type = nullptr;
    if (g_variant_lookup(properties, "label", "&s", &text)) entry.label = text;
    if (g_variant_lookup(properties, "type", "&s", &type) && std::string_view(type) == "separator") entry.label = "-";
    entries.push_back(entry);
    g_variant_unref(properties);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  g_variant_unref(root);
  g_variant_unref(*reply);
  return entries;
}

std::expected<void, std::string> TrayItemReader::click(int id) {
  auto path = state_->item_property("Menu");
  if (!path) return std::unexpected(path.error());
  const std::string menu_path = g_variant_get_string(*path, nullptr);
  g_variant_unref(*path);
  auto reply = state_->call(menu_path, "com.canonical.dbusmenu", "Event",
                            g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0U), "()");
  if (!reply) return std::unexpected(reply.error());
  g_variant_unref(*reply);
  return {};
}

}  // namespace pemo::e2e
