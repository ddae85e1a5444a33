#include "ipc/commands.hpp"

namespace pemo::ipc {

std::shared_ptr<Dispatcher> build_dispatcher(shell::App& app) {
  auto dispatcher = std::make_shared<Dispatcher>(app.runtime);
  return dispatcher;
}

platform::CommandHandler make_command_handler(shell::App& app) {
  auto dispatcher = build_dispatcher(app);
  return [dispatcher](const platform::PageCall& call, platform::Responder respond) {
    return dispatcher->dispatch(call, std::move(respond));
  };
}

}  // namespace pemo::ipc
