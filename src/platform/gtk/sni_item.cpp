#include "sni_item.hpp"

#include <unistd.h>

#include <libdbusmenu-glib/server.h>
#include <libdbusmenu-gtk/parser.h>

#include <string_view>

namespace pemo::platform::gtk {
namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

constexpr const char* kItemXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

GVariant* no_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

}  // namespace

StatusNotifierItem::StatusNotifierItem(std::string id, Callbacks callbacks)
    : id_(std::move(id)),
      callbacks_(std::move(callbacks)),
      bus_name_("org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1"),
      cancel_(adopt(g_cancellable_new())) {
  bus_ = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus_) return;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
  static const GDBusInterfaceVTable vtable{
      &StatusNotifierItem::on_method, &StatusNotifierItem::on_property, nullptr, {}};
  object_id_ =
      g_dbus_connection_register_object(bus_.get(), kItemPath, node->interfaces[0], &vtable, this, nullptr, nullptr);
  g_dbus_node_info_unref(node);
  if (object_id_ == 0) return;
  // The name is asked for once the object answers, so a watcher that sees the name finds the item.
  name_id_ = g_bus_own_name_on_connection(bus_.get(), bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                          &StatusNotifierItem::on_name_acquired, nullptr, this, nullptr);
  watch_id_ = g_bus_watch_name_on_connection(bus_.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                             &StatusNotifierItem::on_watcher_appeared,
                                             &StatusNotifierItem::on_watcher_vanished, this, nullptr);
}

StatusNotifierItem::~StatusNotifierItem() {
  g_cancellable_cancel(cancel_.get());
  if (watch_id_ != 0) g_bus_unwatch_name(watch_id_);
  if (name_id_ != 0) g_bus_unown_name(name_id_);
  if (object_id_ != 0) g_dbus_connection_unregister_object(bus_.get(), object_id_);
}

void StatusNotifierItem::set(const ArgbPixmap& picture, const std::string& title, GtkWidget* menu) {
  picture_ = picture;
  title_ = title;
  if (menu != nullptr) {
    if (!menu_server_) menu_server_ = adopt(dbusmenu_server_new(kMenuPath));
    DbusmenuMenuitem* root = dbusmenu_gtk_parse_menu_structure(menu);
    dbusmenu_server_set_root(menu_server_.get(), root);
    if (root != nullptr) g_object_unref(root);
  }
  emit("NewIcon", nullptr);
  emit("NewTitle", nullptr);
  emit("NewToolTip", nullptr);
}

void StatusNotifierItem::emit(const char* signal, GVariant* parameters) const {
  if (!bus_ || object_id_ == 0) return;
  g_dbus_connection_emit_signal(bus_.get(), nullptr, kItemPath, kItemInterface, signal, parameters, nullptr);
}

GVariant* StatusNotifierItem::pixmaps() const {
  if (picture_.argb.empty()) return no_pixmaps();
  GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, picture_.argb.data(), picture_.argb.size(), 1);
  GVariant* one = g_variant_new("(ii@ay)", picture_.width, picture_.height, bytes);
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &one, 1);
}

GVariant* StatusNotifierItem::property(std::string_view name) const {
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(id_.c_str());
  if (name == "Title") return g_variant_new_string(title_.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconPixmap") return pixmaps();
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return no_pixmaps();
  if (name == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), title_.c_str(), "");
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "Menu") return g_variant_new_object_path(kMenuPath);
  // The icon names, the theme path and the movie: none, the picture is given as pixels.
  return g_variant_new_string("");
}

GVariant* StatusNotifierItem::on_property(GDBusConnection*, const char*, const char*, const char*, const char* property,
                                          GError**, gpointer self) {
  return static_cast<StatusNotifierItem*>(self)->property(property);
}

void StatusNotifierItem::on_method(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  auto& item = *static_cast<StatusNotifierItem*>(self);
  const std::string_view name(method);
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // A left click is Activate; the middle button (SecondaryActivate) and the wheel do nothing here.
  if (name == "Activate" && item.callbacks_.click) item.callbacks_.click(TrayClick::left_up);
  if (name == "ContextMenu" && item.callbacks_.context_menu) {
    gint32 x = 0;
    gint32 y = 0;
    g_variant_get(parameters, "(ii)", &x, &y);
    item.callbacks_.context_menu(x, y);
  }
}

void StatusNotifierItem::on_name_acquired(GDBusConnection*, const char*, gpointer self) {
  auto& item = *static_cast<StatusNotifierItem*>(self);
  item.name_owned_ = true;
  item.register_with_watcher();
}

void StatusNotifierItem::on_watcher_appeared(GDBusConnection*, const char*, const char*, gpointer self) {
  auto& item = *static_cast<StatusNotifierItem*>(self);
  item.watcher_present_ = true;
  item.register_with_watcher();
}

void StatusNotifierItem::on_watcher_vanished(GDBusConnection*, const char*, gpointer self) {
  auto& item = *static_cast<StatusNotifierItem*>(self);
  item.watcher_present_ = false;
  item.set_registered(false);
}

void StatusNotifierItem::register_with_watcher() {
  if (!name_owned_ || !watcher_present_) return;
  g_dbus_connection_call(bus_.get(), kWatcherName, "/StatusNotifierWatcher", kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancel_.get(),
                         &StatusNotifierItem::on_registered, this);
}

void StatusNotifierItem::on_registered(GObject* bus, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (reply == nullptr) {
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_error_free(error);
    // A cancelled call's item is gone already.
    if (!cancelled) static_cast<StatusNotifierItem*>(self)->set_registered(false);
    return;
  }
  g_variant_unref(reply);
  static_cast<StatusNotifierItem*>(self)->set_registered(true);
}

void StatusNotifierItem::set_registered(bool registered) {
  if (registered_ == registered) return;
  registered_ = registered;
  if (callbacks_.registered) callbacks_.registered(registered);
}

}  // namespace pemo::platform::gtk
