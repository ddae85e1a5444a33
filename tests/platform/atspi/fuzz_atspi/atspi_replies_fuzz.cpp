// Fuzzes the readers of what applications answer over AT-SPI: the first byte picks the shape the
// rest is read as (a serialized value, possibly not in normal form); each reading stays within
// what the element facts expect and maps onto them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/atspi/atspi_element_facts.hpp"
#include "platform/atspi/atspi_replies.hpp"

namespace {

using namespace pemo::platform::atspi;

void require(bool holds) {
  if (!holds) std::abort();
}

// The shapes the readers are given, and one none of them reads.
constexpr const char* kShapes[] = {"(so)", "(iiii)", "u", "au", "a{ss}", "as", "(siiva{sv})", "a(so)", "v"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* shape = kShapes[data[0] % std::size(kShapes)];
  GBytes* bytes = g_bytes_new(data + 1, size - 1);
  GVariant* value = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE(shape), bytes, FALSE));
  g_bytes_unref(bytes);

  if (const auto node = atspi_node_of(value)) require(!node->bus.empty() && node->path != kAtspiNullPath);
  const auto nodes = atspi_nodes_of(value, 16);
  require(nodes.size() <= 16);
  for (const auto& node : nodes) require(!node.bus.empty() && node.path != kAtspiNullPath);
  if (const auto box = atspi_rect_of(value)) require(box->width <= INT32_MAX && box->height <= INT32_MAX);
  AtspiReading reading;
  reading.role = atspi_role_of(value).value_or(ATSPI_ROLE_INVALID);
  require(reading.role < ATSPI_ROLE_LAST_DEFINED);
  reading.states = atspi_states_of(value);
  for (const auto state : reading.states) require(state < ATSPI_STATE_LAST_DEFINED);
  reading.attributes = atspi_attributes_of(value);
  const AtspiInterfaces interfaces = atspi_interfaces_of(value);
  reading.text_interface = interfaces.text;
  reading.editable_text_interface = interfaces.editable_text;
  reading.extents = atspi_rect_of(value);
  (void)atspi_focus_gained(value);
  (void)element_facts_of(reading);

  g_variant_unref(value);
  return 0;
}
