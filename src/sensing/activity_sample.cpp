#include "sensing/activity_sample.hpp"

#include <limits>

namespace pemo::sensing {

namespace json = core::json;

std::string_view activity_state_name(ActivityState state) {
  return kActivityStateNames[static_cast<std::size_t>(state) % kActivityStateNames.size()];
}

json::Read<ActivityState> read_activity_state(const json::Value& v) {
  auto index = json::read_enum(v, kActivityStateNames);
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<ActivityState>(*index);
}

void write_activity_sample_members(json::Writer& w, const ActivitySample& s) {
  w.key("ewmaKpm").f32(s.ewma_kpm);
  w.key("state").string(activity_state_name(s.state));
  w.key("sustainedTypingSecs").f32(s.sustained_typing_secs);
  w.key("idleSecs").f32(s.idle_secs);
  w.key("clipboardJustCopied").boolean(s.clipboard_just_copied);
}

void write_activity_sample(json::Writer& w, const ActivitySample& s) {
  w.begin_object();
  write_activity_sample_members(w, s);
  w.end_object();
}

std::string activity_sample_json(const ActivitySample& s) {
  json::Writer w;
  write_activity_sample(w, s);
  return w.take();
}

namespace {

json::Read<float> read_rate(const json::Value& v) {
  if (v.is_null()) return std::numeric_limits<float>::quiet_NaN();
  return json::read_f32(v);
}

}  // namespace

json::Read<ActivitySample> read_activity_sample(const json::Value& v) {
  ActivitySample s;
  json::RecordReader r(v, "ActivitySample");
  r.required("ewmaKpm", s.ewma_kpm, read_rate)
      .required("state", s.state, read_activity_state)
      .required("sustainedTypingSecs", s.sustained_typing_secs, json::read_f32)
      .required("idleSecs", s.idle_secs, json::read_f32)
      .required("clipboardJustCopied", s.clipboard_just_copied, json::read_bool);
  if (auto ok = r.read(); !ok) return std::unexpected(std::move(ok.error()));
  return s;
}

}  // namespace pemo::sensing
