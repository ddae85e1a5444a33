#include "sensing/key_strike_event.hpp"

namespace pemo::sensing {

namespace json = core::json;

namespace {

json::Read<Hand> read_hand(const json::Value& v) {
  auto index = json::read_enum(v, kHandNames);
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<Hand>(*index);
}

}  // namespace

void write_key_strike_event(json::Writer& w, const KeyStrikeEvent& e) {
  w.begin_object();
  w.key("hand").string(kHandNames[static_cast<std::size_t>(e.hand) % kHandNames.size()]);
  w.key("seq").u64(e.seq);
  w.key("kpm").f32(e.kpm);
  w.key("state").string(activity_state_name(e.state));
  w.key("observedAtMs").u64(e.observed_at_ms);
  w.end_object();
}

std::string key_strike_event_json(const KeyStrikeEvent& e) {
  json::Writer w;
  write_key_strike_event(w, e);
  return w.take();
}

json::Read<KeyStrikeEvent> read_key_strike_event(const json::Value& v) {
  KeyStrikeEvent e;
  json::RecordReader r(v, "KeyStrikeEvent");
  r.required("hand", e.hand, read_hand)
      .required("seq", e.seq, json::read_u64)
      .required("kpm", e.kpm, json::read_f32)
      .required("state", e.state, read_activity_state)
      .required("observedAtMs", e.observed_at_ms, json::read_u64);
  if (auto ok = r.read(); !ok) return std::unexpected(std::move(ok.error()));
  return e;
}

}  // namespace pemo::sensing
