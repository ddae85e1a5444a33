// The harness's queries of what the desktop says about the application in front, as the companion
// reads it before it shows the pet: whether that application covers its monitor in full screen.
#include "harness/harness_session.hpp"
#include "sensing/desktop_queries.hpp"

namespace pemo::harness {

namespace json = core::json;

void HarnessSession::register_desktop_fact_queries() {
  // {"foreground_fullscreen":true}: {"fullscreen":bool} for the application in front.
  stimuli_["foreground_fullscreen"] = [this](const json::Value&) {
    auto& d = desktop();
    return desktop_answer("foreground_fullscreen",
                          json::Value{{"fullscreen", sensing::is_foreground_fullscreen(d, d.own_pid())}});
  };
}

}  // namespace pemo::harness
