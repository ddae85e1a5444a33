#include "sensing/activity_sample.hpp"

#include <limits>

namespace pemo::sensing {

namespace json = core::json;

namespace {

json::Read<float> read_rate(const json::Value& v) {
  if (v.is_null()) return std::numeric_limits<float>::quiet_NaN();
  return json::read_f32(v);
}

}  // namespace

const json::RecordFields<ActivitySample>& describe(std::type_identity<ActivitySample>) {
  static const json::RecordFields<ActivitySample> fields{
      "ActivitySample",
      {json::field_with("ewmaKpm", &ActivitySample::ewma_kpm, read_rate), json::field("state", &ActivitySample::state),
       json::field("sustainedTypingSecs", &ActivitySample::sustained_typing_secs),
       json::field("idleSecs", &ActivitySample::idle_secs),
       json::field("clipboardJustCopied", &ActivitySample::clipboard_just_copied)}};
  return fields;
}

}  // namespace pemo::sensing
