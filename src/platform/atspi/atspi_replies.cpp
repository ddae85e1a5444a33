#include "platform/atspi/atspi_replies.hpp"

#include <string_view>

namespace pemo::platform::atspi {

std::optional<AtspiNode> atspi_node_of(GVariant* reference) {
  if (!reference || !g_variant_is_of_type(reference, G_VARIANT_TYPE("(so)"))) return std::nullopt;
  const gchar* bus = nullptr;
  const gchar* path = nullptr;
  g_variant_get(reference, "(&s&o)", &bus, &path);
  if (*bus == '\0' || std::string_view(path) == kAtspiNullPath) return std::nullopt;
  return AtspiNode{bus, path};
}

std::vector<AtspiNode> atspi_nodes_of(GVariant* references, std::size_t limit) {
  std::vector<AtspiNode> out;
  if (!references || !g_variant_is_of_type(references, G_VARIANT_TYPE("a(so)"))) return out;
  const gsize count = g_variant_n_children(references);
  for (gsize i = 0; i < count && out.size() < limit; ++i) {
    GVariant* reference = g_variant_get_child_value(references, i);
    if (auto node = atspi_node_of(reference)) out.push_back(std::move(*node));
    g_variant_unref(reference);
  }
  return out;
}

std::optional<PhysicalRect> atspi_rect_of(GVariant* box) {
  if (!box || !g_variant_is_of_type(box, G_VARIANT_TYPE("(iiii)"))) return std::nullopt;
  gint32 x = 0;
  gint32 y = 0;
  gint32 w = 0;
  gint32 h = 0;
  g_variant_get(box, "(iiii)", &x, &y, &w, &h);
  if (w < 0 || h < 0) return std::nullopt;
  return PhysicalRect{x, y, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

std::optional<AtspiRole> atspi_role_of(GVariant* role) {
  if (!role || !g_variant_is_of_type(role, G_VARIANT_TYPE_UINT32)) return std::nullopt;
  const std::uint32_t value = g_variant_get_uint32(role);
  return value < ATSPI_ROLE_LAST_DEFINED ? static_cast<AtspiRole>(value) : ATSPI_ROLE_INVALID;
}

std::set<AtspiStateType> atspi_states_of(GVariant* words) {
  std::set<AtspiStateType> states;
  if (!words || !g_variant_is_of_type(words, G_VARIANT_TYPE("au"))) return states;
  gsize count = 0;
  const auto* bits = static_cast<const std::uint32_t*>(g_variant_get_fixed_array(words, &count, sizeof(std::uint32_t)));
  // Only the words that can hold a known state are looked at.
  for (gsize word = 0; word < count && word * 32 < ATSPI_STATE_LAST_DEFINED; ++word) {
    for (std::uint32_t bit = 0; bit < 32; ++bit) {
      const auto state = static_cast<std::uint32_t>(word * 32 + bit);
      if ((bits[word] & (1U << bit)) != 0 && state < ATSPI_STATE_LAST_DEFINED) {
        states.insert(static_cast<AtspiStateType>(state));
      }
    }
  }
  return states;
}

std::map<std::string, std::string> atspi_attributes_of(GVariant* pairs) {
  std::map<std::string, std::string> out;
  if (!pairs || !g_variant_is_of_type(pairs, G_VARIANT_TYPE("a{ss}"))) return out;
  GVariantIter it;
  g_variant_iter_init(&it, pairs);
  const gchar* key = nullptr;
  const gchar* value = nullptr;
  while (g_variant_iter_next(&it, "{&s&s}", &key, &value)) out[key] = value;
  return out;
}

AtspiInterfaces atspi_interfaces_of(GVariant* names) {
  AtspiInterfaces out;
  if (!names || !g_variant_is_of_type(names, G_VARIANT_TYPE_STRING_ARRAY)) return out;
  GVariantIter it;
  g_variant_iter_init(&it, names);
  const gchar* name = nullptr;
  while (g_variant_iter_next(&it, "&s", &name)) {
    const std::string_view n(name);
    out.component = out.component || n == "org.a11y.atspi.Component";
    out.text = out.text || n == "org.a11y.atspi.Text";
    out.editable_text = out.editable_text || n == "org.a11y.atspi.EditableText";
  }
  return out;
}

std::optional<bool> atspi_focus_gained(GVariant* arguments) {
  if (!arguments || !g_variant_is_of_type(arguments, G_VARIANT_TYPE("(siiva{sv})"))) return std::nullopt;
  gint32 detail = 0;
  g_variant_get_child(arguments, 1, "i", &detail);
  return detail == 1;
}

}  // namespace pemo::platform::atspi
