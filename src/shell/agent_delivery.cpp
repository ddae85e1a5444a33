#include "shell/agent_delivery.hpp"

#include "audio/audio_command.hpp"
#include "ipc/events.hpp"

namespace pemo::shell {

agents::AgentStatusDelivery agent_status_delivery(state::App& app) {
  return {
      [&app] {
        // One lock at a time; a poisoned part counts as switched on.
        const bool companion_on = app.state.companion_controller.read_or(
            true, [](const companion::CompanionController& c) { return c.companion_enabled; });
        if (!companion_on) return false;
        return app.state.user_preferences.read_or(
            true, [](const prefs::StoredUserPreferences& p) { return p.agent_bridge_enabled; });
      },
      [&app](agents::AgentCue cue) {
        app.state.audio_sender.send(audio::PlayCue{{static_cast<audio::CueId>(cue.id), 0, 0, 0}});
      },
      [&app](const agents::AgentStatusPayload& payload) {
        ipc::event::emit(app.host, ipc::event::kAgentStatus, agents::serialize_agent_status_payload(payload));
      },
  };
}

}  // namespace pemo::shell
