#include "ipc/commands.hpp"

#include "ipc/bodies.hpp"

namespace pemo::ipc {

std::shared_ptr<Dispatcher> build_dispatcher(shell::App& app) {
  auto dispatcher = std::make_shared<Dispatcher>(app.runtime);
  attach_activity_bodies(*dispatcher, app);
  attach_preference_bodies(*dispatcher, app);
  attach_update_settings_bodies(*dispatcher, app);
  attach_agent_bodies(*dispatcher, app);
  attach_sound_bodies(*dispatcher, app);
  attach_prompt_bodies(*dispatcher, app);
  return dispatcher;
}

platform::CommandHandler make_command_handler(shell::App& app) {
  auto dispatcher = build_dispatcher(app);
  return [dispatcher](const platform::PageCall& call, platform::Responder respond) {
    return dispatcher->dispatch(call, std::move(respond));
  };
}

}  // namespace pemo::ipc
