#include "harness/harness_session.hpp"

#include <future>
#include <ostream>

#include "audio/audio_engine.hpp"
#include "core/json_parse.hpp"
#include "ipc/commands.hpp"
#include "shell/audio_link.hpp"

namespace pemo::harness {

namespace json = core::json;

namespace {

std::string error_line(std::string_view message) {
  return json::Writer().begin_object().key("error").string(message).end_object().take();
}

shell::AppConfiguration harness_configuration() {
  platform::WindowSpec pet;
  pet.label = "pet";
  pet.page = "pet.html";
  pet.width = 180;
  pet.height = 220;
  pet.resizable = false;
  pet.focus_on_show = false;
  pet.focusable = false;
  platform::WindowSpec optimizer;
  optimizer.label = "optimizer";
  optimizer.page = "optimizer.html";
  optimizer.width = 412;
  optimizer.height = 480;
  optimizer.visible = false;
  return {{pet, optimizer}, [](std::string_view) { return std::nullopt; }};
}

}  // namespace

HarnessSession::HarnessSession(HarnessOptions options, std::ostream& out)
    : options_(std::move(options)), out_(out), host_(options_.data_dir) {
  host_.on_emit([this](const platform::sim::EmittedEvent& e) {
    print("{\"event\":" + json::Writer().string(e.name).take() + ",\"payload\":" + e.payload + "}");
  });
  shell::StartupServices services{
      host_,
      runtime_,
      clock_,
      [] { return std::expected<shell::AppConfiguration, std::string>(harness_configuration()); },
      [](shell::App& app) { return ipc::make_command_handler(app); },
      [this] {
        return audio::start_audio_engine(shell::runtime_audio_settings(prefs::AudioSettings{}), true, audio_device_,
                                         audio_clock_);
      },
      &secrets_,
      options_.bridge_port,
      {},
  };
  constexpr std::array<std::string_view, 1> argv{"pemo-harness"};
  (void)shell::run(std::move(services), argv, [this](shell::RunningApp& r) { running_ = std::move(r); });
  register_stimuli();
}

HarnessSession::~HarnessSession() { runtime_.wait_idle(); }

void HarnessSession::print(const std::string& line) {
  std::lock_guard lock(out_mutex_);
  out_ << line << '\n';
  out_.flush();
}

bool HarnessSession::handle_line(std::string_view line) {
  if (line.find_first_not_of(" \t\r") == std::string_view::npos) return true;
  auto request = json::parse(line);
  if (!request || !request->is_object()) {
    print(error_line("not a JSON object line"));
    return true;
  }
  if (request->contains("invoke")) {
    invoke(*request);
  } else if (request->contains("advance_ms")) {
    advance((*request)["advance_ms"]);
  } else if (request->contains("desktop")) {
    desktop((*request)["desktop"]);
  } else if (request->contains("quit")) {
    runtime_.wait_idle();
    return false;
  } else {
    print(error_line("unknown request: expected invoke, advance_ms, desktop or quit"));
  }
  return true;
}

void HarnessSession::invoke(const json::Value& request) {
  const auto& name = request["invoke"];
  if (!name.is_string()) {
    print(error_line("invoke: the command name must be a string"));
    return;
  }
  platform::PageCall call;
  call.command = name.get<std::string>();
  call.window_label = request.value("window", std::string("optimizer"));
  call.args_json = json::to_compact(request.contains("args") ? request["args"] : json::Value::object());
  std::promise<platform::PageAnswer> answered;
  auto answer = answered.get_future();
  host_.page_call(call, [&answered](platform::PageAnswer a) { answered.set_value(std::move(a)); });
  const auto result = answer.get();
  host_.run_posted();
  if (result) {
    print("{\"result\":" + *result + "}");
  } else {
    print(json::Writer().begin_object().key("rejected").string(result.error()).end_object().take());
  }
}

void HarnessSession::advance(const json::Value& ms) {
  auto n = json::read_u64(ms);
  if (!n) {
    print(error_line("advance_ms: " + n.error()));
    return;
  }
  runtime_.advance_ms(*n);
  runtime_.wait_idle();
  host_.run_posted();
  print("{\"advanced\":" + std::to_string(*n) + "}");
}

void HarnessSession::desktop(const json::Value& stimulus) {
  if (!stimulus.is_object() || stimulus.size() != 1) {
    print(error_line("desktop: expected an object with one stimulus"));
    return;
  }
  const auto it = stimuli_.find(stimulus.begin().key());
  if (it == stimuli_.end()) {
    print(error_line("desktop: unknown stimulus " + stimulus.begin().key()));
    return;
  }
  print(it->second(stimulus.begin().value()));
  host_.run_posted();
}

void HarnessSession::register_stimuli() {
  // Switches the harness can flip so both delivery branches of the agent bridge can be driven.
  stimuli_["companion"] = [this](const json::Value& v) {
    if (!v.is_boolean()) return error_line("companion: expected true or false");
    running_.state->companion_controller.write_or_skip(
        [&](companion::CompanionController& c) { c.companion_enabled = v.get<bool>(); });
    return std::string("{\"desktop\":\"companion\"}");
  };
  stimuli_["focus"] = [this](const json::Value& v) {
    if (!v.is_object() || !v.contains("window") || !v["window"].is_string()) {
      return error_line("focus: expected {\"window\":label,\"focused\":bool}");
    }
    host_.user_focuses(v["window"].get<std::string>(), v.value("focused", true));
    return std::string("{\"desktop\":\"focus\"}");
  };
}

}  // namespace pemo::harness
