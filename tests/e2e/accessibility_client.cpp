#include "e2e/accessibility_client.hpp"

#include <gio/gio.h>

#include <memory>
#include <optional>

namespace pemo::e2e {
namespace {

constexpr int kTimeoutMs = 5000;
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";

struct Unref {
  void operator()(GVariant* v) const { g_variant_unref(v); }
  void operator()(GDBusConnection* c) const { g_object_unref(c); }
};
using Value = std::unique_ptr<GVariant, Unref>;
using Connection = std::unique_ptr<GDBusConnection, Unref>;

std::expected<Value, std::string> call(GDBusConnection* bus, const std::string& name, const std::string& path,
                                       const char* interface, const char* method, GVariant* args,
                                       const char* reply_type) {
  GError* error = nullptr;
  GVariant* reply =
      g_dbus_connection_call_sync(bus, name.c_str(), path.c_str(), interface, method, args, G_VARIANT_TYPE(reply_type),
                                  G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, &error);
  if (reply == nullptr) {
    std::string message = std::string(method) + ": " + (error ? error->message : "no answer");
    if (error) g_error_free(error);
    return std::unexpected(message);
  }
  return Value(reply);
}

std::expected<Connection, std::string> accessibility_bus() {
  GError* error = nullptr;
  Connection session(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!session) {
    if (error) g_error_free(error);
    return std::unexpected(std::string("no session bus"));
  }
  auto address = call(session.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr, "(s)");
  if (!address) return std::unexpected(address.error());
  const gchar* text = nullptr;
  g_variant_get(address->get(), "(&s)", &text);
  Connection bus(g_dbus_connection_new_for_address_sync(
      text,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error));
  if (!bus) {
    std::string message = std::string("the accessibility bus: ") + (error ? error->message : "unreachable");
    if (error) g_error_free(error);
    return std::unexpected(message);
  }
  return bus;
}

// The (bus name, path) references of an object's children.
std::expected<std::vector<std::pair<std::string, std::string>>, std::string> children_of(GDBusConnection* bus,
                                                                                         const std::string& name,
                                                                                         const std::string& path) {
  auto reply = call(bus, name, path, kAccessible, "GetChildren", nullptr, "(a(so))");
  if (!reply) return std::unexpected(reply.error());
  std::vector<std::pair<std::string, std::string>> out;
  GVariantIter* it = nullptr;
  g_variant_get(reply->get(), "(a(so))", &it);
  const gchar* child_name = nullptr;
  const gchar* child_path = nullptr;
  while (g_variant_iter_next(it, "(&s&o)", &child_name, &child_path)) out.emplace_back(child_name, child_path);
  g_variant_iter_free(it);
  return out;
}

std::optional<std::uint32_t> pid_of(GDBusConnection* bus, const std::string& name) {
  auto reply = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "GetConnectionUnixProcessID", g_variant_new("(s)", name.c_str()), "(u)");
  if (!reply) return std::nullopt;
  std::uint32_t pid = 0;
  g_variant_get(reply->get(), "(u)", &pid);
  return pid;
}

}  // namespace

std::expected<std::vector<std::string>, std::string> accessible_window_names(std::uint32_t pid) {
  auto bus = accessibility_bus();
  if (!bus) return std::unexpected(bus.error());
  auto applications = children_of(bus->get(), "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root");
  if (!applications) return std::unexpected(applications.error());
  for (const auto& [name, path] : *applications) {
    if (pid_of(bus->get(), name) != pid) continue;
    auto windows = children_of(bus->get(), name, path);
    if (!windows) return std::unexpected(windows.error());
    std::vector<std::string> names;
    for (const auto& [window_name, window_path] : *windows) {
      auto got = call(bus->get(), window_name, window_path, "org.freedesktop.DBus.Properties", "Get",
                      g_variant_new("(ss)", kAccessible, "Name"), "(v)");
      if (!got) return std::unexpected(got.error());
      GVariant* boxed = nullptr;
      g_variant_get(got->get(), "(v)", &boxed);
      const Value value(boxed);
      names.emplace_back(g_variant_is_of_type(boxed, G_VARIANT_TYPE_STRING) ? g_variant_get_string(boxed, nullptr)
                                                                            : "");
    }
    return names;
  }
  return std::unexpected("no application of process " + std::to_string(pid) + " on the accessibility bus");
}

}  // namespace pemo::e2e
