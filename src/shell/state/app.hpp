// The application handle every command body, handler and task receives: the host, the desktop
// around it, the runtime, the clock, the shared state, and how updates are fetched and their
// installers started. shell::Application owns what it refers to and outlives every user of it.
#pragma once

#include <vector>

#include "core/clock.hpp"
#include "core/runtime.hpp"
#include "platform/desktop.hpp"
#include "platform/host.hpp"
#include "platform/process_launcher.hpp"
#include "platform/raw_input.hpp"
#include "platform/selection_desktop.hpp"
#include "secrets/credential_store.hpp"
#include "sensing/focus_probe.hpp"
#include "shell/state/app_state.hpp"
#include "updater/release_access.hpp"

namespace pemo::shell::state {

struct App {
  platform::Host& host;
  platform::Desktop& desktop;
  platform::RawInputSink& raw_input;  // where the desktop's raw input is counted
  core::Runtime& runtime;
  const core::Clock& clock;
  SharedAppState& state;
  const secrets::CredentialStore& vault;
  const updater::ReleaseAccess& releases;
  platform::ProcessLauncher& launcher;
  sensing::FocusProbe& focus_probe;  // which input box has the focus in the window in front
  bool started_by_login = false;
  bool companion_loop = true;  // the setup step starts the companion loop
  // Copies the text of another application's input box through the clipboard; null: none can.
  platform::SelectionDesktop* selection = nullptr;
  // The configuration's default window icon (PNG), which the tray shows; empty: none.
  std::vector<unsigned char> default_window_icon{};
};

// Ends the application with `code` through the host's event loop (normal shutdown).
inline void exit_application(App& app, int code) { app.host.exit(code); }

}  // namespace pemo::shell::state
