#include "shell/application.hpp"

#include <utility>

#include "shell/agent_delivery.hpp"
#include "shell/app_updates.hpp"
#include "shell/audio_link.hpp"
#include "shell/global_shortcuts.hpp"
#include "shell/setup.hpp"
#include "shell/tray_menu.hpp"
#include "shell/windows/window_events.hpp"

namespace pemo::shell {

namespace {

// Without a device the commands go to the given sender, or nowhere: a channel with no receiver.
audio::AudioSender sender_without_device(std::optional<audio::AudioSender> given) {
  return given ? std::move(*given) : audio::make_audio_channel().sender;
}

}  // namespace

Application::Application(ApplicationParts parts, std::span<const std::string_view> argv)
    : host_(parts.host),
      desktop_(parts.desktop != nullptr ? *parts.desktop : no_desktop_),
      focus_probe_(parts.focus_probe != nullptr ? *parts.focus_probe : no_focus_probe_),
      build_configuration_(std::move(parts.build_configuration)),
      make_command_handler_(std::move(parts.make_command_handler)),
      bridge_port_(parts.agent_bridge_port),
      own_origins_(std::move(parts.own_origins)),
      releases_(std::move(parts.releases)),
      launcher_(parts.launcher),
      runtime_(parts.runtime ? std::move(parts.runtime) : core::make_asio_runtime(system_clock_)),
      quit_(parts.quit) {
  const core::Clock& clock = runtime_->clock();
  if (parts.audio_device) {
    audio_.emplace(audio::start_audio_engine(runtime_audio_settings(prefs::AudioSettings{}), true,
                                             std::move(parts.audio_device), system_clock_));
  }
  state_ = state::build_shared_app_state(
      clock, audio_ ? audio_->sender() : sender_without_device(std::move(parts.audio_sender)),
      std::make_shared<companion::CompanionActivityShared>());
  vault_ = std::make_unique<secrets::CredentialStore>(parts.secrets);
  app_ = std::make_unique<state::App>(state::App{host_, desktop_, parts.raw_input, *runtime_, clock, *state_, *vault_,
                                                 releases_, launcher_, focus_probe_, shell::started_by_login(argv),
                                                 parts.companion_loop, parts.selection});
}

Application::~Application() { stop(); }

int Application::run() {
  if (quit_requested()) return 0;
  platform::HostHandlers handlers;
  handlers.window_event = [app = app_.get()](const platform::WindowEvent& e) { windows::on_window_event(*app, e); };
  handlers.command = make_command_handler_(*app_);
  handlers.menu = [app = app_.get()](std::string_view id) { on_tray_menu_event(*app, id); };
  handlers.tray = [app = app_.get()](platform::TrayClick click) { on_tray_icon_event(*app, click); };
  handlers.shortcut = [app = app_.get()](std::string_view pressed, platform::ShortcutState state) {
    on_global_shortcut(*app, pressed, state);
  };
  host_.set_handlers(std::move(handlers));

  auto configuration = build_configuration_on_startup_thread(build_configuration_);
  if (!configuration) fail_startup("failed to build the application configuration", configuration.error());
  host_.set_assets(std::move(configuration->assets));
  app_->default_window_icon = std::move(configuration->default_window_icon);
  // From here a quit ends the host's loop, or keeps it from running.
  if (quit_ != nullptr) quit_->on_request([this] { host_.exit(0); });

  auto exit_code = host_.run(configuration->windows, [this] { set_up(); });
  if (!exit_code) fail_startup(kStartupFailureMessage, exit_code.error());
  return *exit_code;
}

// A quit asked for meanwhile has already ended the loop's run: what is left of the setup is skipped.
void Application::set_up() {
  if (quit_requested()) return;
  setup_app(*app_);
  if (quit_requested()) return;
  start_agent_bridge();
  spawn_delayed_startup_update_check(*app_);
}

// A bind failure leaves the program without a bridge; the bridge has said why on standard error.
void Application::start_agent_bridge() {
  if (!bridge_port_) return;
  auto bridge = agents::spawn_agent_bridge({*bridge_port_, {own_origins_}}, agent_status_delivery(*app_), app_->clock);
  if (bridge) agent_bridge_ = std::move(*bridge);
}

std::optional<std::uint16_t> Application::agent_bridge_port() const {
  if (!agent_bridge_) return std::nullopt;
  return agent_bridge_->port();
}

void Application::stop() {
  if (stopped_) return;
  stopped_ = true;
  if (quit_ != nullptr) quit_->on_request({});
  host_.set_handlers({});  // no page call, menu or window event reaches the state from here on
  host_.close_main_queue();
  runtime_->request_stop();
  if (agent_bridge_) agent_bridge_->request_stop();
  if (audio_) audio_->request_stop();
  agent_bridge_.reset();
  if (audio_) audio_->stop();
  runtime_.reset();  // the blocking work already queued finishes first
  host_.close_windows();
  app_.reset();
  vault_.reset();
  state_.reset();
  audio_.reset();
}

}  // namespace pemo::shell
