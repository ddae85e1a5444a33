// The back end's event payloads byte for byte, from the fixture the page tests read as well
// (tests/fixtures/event_payloads.json): both sides break on a renamed or reordered field.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "core/json_parse.hpp"

namespace pemo::test {

inline std::string golden_payload(std::string_view name) {
  static const core::json::Value payloads = [] {
    std::ifstream in(std::string(PEMO_SOURCE_DIR) + "/tests/fixtures/event_payloads.json");
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = core::json::parse(text.str());
    return parsed && parsed->contains("payloads") ? (*parsed)["payloads"] : core::json::Value::object();
  }();
  const std::string key(name);
  // A missing case compares unequal to any payload and names itself in the failure.
  return payloads.contains(key) ? payloads[key].get<std::string>() : "<no golden payload " + key + ">";
}

}  // namespace pemo::test
