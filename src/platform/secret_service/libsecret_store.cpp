#include "platform/secret_service/libsecret_store.hpp"

#include <libsecret/secret.h>
#include <memory>

#include "platform/gtk/gobject_ptr.hpp"

namespace pemo::platform::secret_service {

namespace {

using HashTablePtr = std::unique_ptr<GHashTable, gtk::FreeWith<g_hash_table_unref>>;
using SecretTextPtr = std::unique_ptr<gchar, gtk::FreeWith<secret_password_free>>;

// A schema naming exactly the attributes of the call, all of them strings.
SecretSchema schema_for(const std::string& name, const SecretAttributes& attributes) {
  SecretSchema schema{};
  schema.name = name.c_str();
  schema.flags = SECRET_SCHEMA_NONE;
  std::size_t i = 0;
  for (const auto& [key, value] : attributes) {
    if (i + 1 >= G_N_ELEMENTS(schema.attributes)) break;
    schema.attributes[i++] = {key.c_str(), SECRET_SCHEMA_ATTRIBUTE_STRING};
  }
  return schema;
}

HashTablePtr table_of(const SecretAttributes& attributes) {
  HashTablePtr table(g_hash_table_new(g_str_hash, g_str_equal));
  for (const auto& [key, value] : attributes) {
    g_hash_table_insert(table.get(), const_cast<gchar*>(key.c_str()), const_cast<gchar*>(value.c_str()));
  }
  return table;
}

std::string reason(GError* raw) {
  const gtk::GErrorPtr error(raw);
  return error != nullptr && error->message != nullptr ? error->message : "Secret Service call failed";
}

}  // namespace

std::expected<void, std::string> LibsecretStore::store(const SecretAttributes& attributes, std::string_view label,
                                                       std::string_view secret) {
  const SecretSchema schema = schema_for(schema_name_, attributes);
  const HashTablePtr table = table_of(attributes);
  const std::string label_text(label);
  const std::string secret_text(secret);
  GError* error = nullptr;
  if (secret_password_storev_sync(&schema, table.get(), SECRET_COLLECTION_DEFAULT, label_text.c_str(),
                                  secret_text.c_str(), nullptr, &error) == FALSE) {
    return std::unexpected(reason(error));
  }
  return {};
}

std::expected<std::optional<std::string>, std::string> LibsecretStore::lookup(const SecretAttributes& attributes) {
  const SecretSchema schema = schema_for(schema_name_, attributes);
  const HashTablePtr table = table_of(attributes);
  GError* error = nullptr;
  const SecretTextPtr found(secret_password_lookupv_sync(&schema, table.get(), nullptr, &error));
  if (error != nullptr) return std::unexpected(reason(error));
  if (found == nullptr) return std::optional<std::string>{};
  return std::optional<std::string>{std::string(found.get())};
}

std::expected<void, std::string> LibsecretStore::remove(const SecretAttributes& attributes) {
  const SecretSchema schema = schema_for(schema_name_, attributes);
  const HashTablePtr table = table_of(attributes);
  GError* error = nullptr;
  // FALSE without an error only means nothing matched.
  secret_password_clearv_sync(&schema, table.get(), nullptr, &error);
  if (error != nullptr) return std::unexpected(reason(error));
  return {};
}

}  // namespace pemo::platform::secret_service
