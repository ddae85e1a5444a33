#include "sensing/key_strike_event.hpp"

namespace pemo::sensing {

namespace json = core::json;

const json::RecordFields<KeyStrikeEvent>& describe(std::type_identity<KeyStrikeEvent>) {
  static const json::RecordFields<KeyStrikeEvent> fields{
      "KeyStrikeEvent",
      {json::field("hand", &KeyStrikeEvent::hand), json::field("seq", &KeyStrikeEvent::seq),
       json::field("kpm", &KeyStrikeEvent::kpm), json::field("state", &KeyStrikeEvent::state),
       json::field("observedAtMs", &KeyStrikeEvent::observed_at_ms)}};
  return fields;
}

}  // namespace pemo::sensing
