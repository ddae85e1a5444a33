#include "app/linux_wiring.hpp"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "core/diagnostics.hpp"
#include "core/unicode.hpp"
#include "platform/atspi/atspi_accessibility.hpp"
#include "platform/audio_out/alsa_output.hpp"
#include "platform/audio_out/pulse_output.hpp"
#include "platform/gtk/gtk_host.hpp"
#include "platform/gtk/webkit_scheme.hpp"
#include "platform/gtk/xdg_paths.hpp"
#include "platform/headless_host.hpp"
#include "platform/process_launcher.hpp"
#include "platform/secret_service/libsecret_store.hpp"
#include "platform/x11/x11_clipboard_owner.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "platform/x11/x11_selection_desktop.hpp"
#include "sensing/accessibility_worker.hpp"
#include "sensing/raw_input_decoder.hpp"
#include "shell/application.hpp"
#include "shell/commands/command_handler.hpp"
#include "webapp/access_list.hpp"
#include "webapp/app_config.hpp"
#include "webapp/embedded_assets.hpp"

namespace pemo::app {

namespace {

// The raw-input counters and their decoder live for the rest of the process: the desktop's watcher
// threads, started once, report into them until they are joined at exit, after main has returned.
platform::RawInputCounters raw_input_counters;
sensing::RawInputDecoder raw_input{raw_input_counters};

shell::AppConfiguration desktop_configuration() {
  const auto& assets = webapp::embedded_assets();
  webapp::AppContext context = webapp::build_app_context(assets, webapp::default_icon_loader(assets));
  return {std::move(context.configuration.windows), webapp::make_asset_resolver(assets),
          context.default_window_icon ? std::move(context.default_window_icon->png) : std::vector<unsigned char>{}};
}

// Runs the application on `host` until its loop ends; the application stops everything in order
// when it goes out of scope.
int run_with(platform::Host& host, platform::Desktop* desktop, sensing::FocusProbe* focus_probe,
             platform::SelectionDesktop* selection, platform::SecretStore* secrets,
             std::span<const std::string_view> argv, core::QuitRequest& quit) {
  platform::SpawnProcessLauncher launcher;
  shell::Application application(
      {
          .host = host,
          .desktop = desktop,
          .raw_input = raw_input,
          .build_configuration =
              [] { return std::expected<shell::AppConfiguration, std::string>(desktop_configuration()); },
          .make_command_handler = [](shell::state::App& app) { return shell::commands::make_command_handler(app); },
          .runtime = nullptr,
          // PulseAudio first, ALSA as the fallback path; no device at all leaves the engine silent.
          .audio_device = std::make_shared<platform::audio_out::PulseOutput>(
              platform::audio_out::PulseOptions{}, std::make_shared<platform::audio_out::AlsaOutput>()),
          .audio_sender = std::nullopt,
          .secrets = secrets,
          .agent_bridge_port = agents::kAgentBridgePort,
          .own_origins = {std::string(platform::gtk::pages_origin())},
          .releases = {},
          .launcher = launcher,
          .focus_probe = focus_probe,
          .selection = selection,
          .quit = &quit,
      },
      argv);
  return application.run();
}

// The program's clipboard text goes through its own clipboard owner, which the selection capture
// shares; without it, GTK's clipboard.
std::function<platform::Status(std::string_view)> clipboard_writer(platform::x11::X11ClipboardOwner* owner) {
  if (owner == nullptr) return {};
  return [owner](std::string_view text) -> platform::Status {
    if (!core::unicode::is_valid_utf8(text)) return std::unexpected(std::string("the text is not valid UTF-8"));
    if (!owner->serve_text(text)) return std::unexpected(std::string("the clipboard could not be taken"));
    return {};
  };
}

}  // namespace

int run_on_this_desktop(std::span<const std::string_view> argv, core::QuitRequest& quit) {
  if (quit.requested()) return 0;
  const auto config = webapp::app_configuration();
  // Outlives the host: at exit it hands what it still serves to a clipboard manager.
  auto clipboard = platform::x11::X11ClipboardOwner::start(raw_input_counters);
  if (!clipboard) core::diagnostic("Clipboard", clipboard.error());
  auto host = platform::gtk::make_gtk_host({config.identifier,
                                            config.product_name,
                                            [](std::string_view key, std::string_view label) {
                                              return webapp::check_framework_command(webapp::ipc_access_list(), key,
                                                                                     label, true);
                                            },
                                            {},
                                            clipboard_writer(clipboard ? clipboard->get() : nullptr),
                                            webapp::embedded_icon_list(webapp::embedded_assets())});
  platform::secret_service::LibsecretStore secrets("io.pemo.DeskBuddy.ApiKey");
  if (quit.requested()) return 0;
  if (host) {
    // The focus hand-back asks the window manager; without that connection it is simply not done.
    auto desktop = platform::x11::X11Desktop::connect();
    if (!desktop) core::diagnostic("Desktop", desktop.error());
    // Other applications' input boxes, asked on the accessibility worker's own thread and bus
    // connection (GTK's bridge keeps the process's shared one for our windows); outlives the loop.
    platform::atspi::AtspiAccessibility accessibility(raw_input);
    std::optional<sensing::AccessibilityWorker> focus_probe;
    if (desktop) focus_probe.emplace(accessibility, **desktop);
    // The optimizer's copy of a box the accessibility probe cannot read; shares the clipboard owner.
    std::unique_ptr<platform::x11::X11SelectionDesktop> selection;
    if (clipboard) {
      auto connected = platform::x11::X11SelectionDesktop::connect(**clipboard);
      if (connected) {
        selection = std::move(*connected);
      } else {
        core::diagnostic("Selection", connected.error());
      }
    }
    return run_with(**host, desktop ? desktop->get() : nullptr, focus_probe ? &*focus_probe : nullptr, selection.get(),
                    &secrets, argv, quit);
  }

  // Without a display the back end still runs (the agent bridge, the commands' state), headless.
  core::diagnostic("Startup", "no X11 display (" + host.error() + "); running without windows; press Ctrl+C to quit");
  const auto data_dir = platform::gtk::xdg_app_data_dir(config.identifier);
  platform::HeadlessHost headless(data_dir ? *data_dir : std::filesystem::path());
  const int code = run_with(headless, nullptr, nullptr, nullptr, &secrets, argv, quit);
  core::diagnostic("Startup", "stopped");
  return code;
}

}  // namespace pemo::app
