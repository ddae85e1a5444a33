#include "harness/harness_session.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <ostream>
#include <stdexcept>
#include <thread>

#include "companion/pet_transitions.hpp"
#include "core/atomic_file.hpp"
#include "core/json_parse.hpp"
#include "core/json_read.hpp"
#include "core/unicode.hpp"
#include "platform/atspi/atspi_accessibility.hpp"
#include "sensing/desktop_queries.hpp"
#include "shell/commands/command_handler.hpp"

namespace pemo::harness {

namespace json = core::json;

std::string error_line(std::string_view message) {
  return json::Writer().begin_object().key("error").string(message).end_object().take();
}

std::string desktop_answer(std::string_view name, const json::Value& fields) {
  json::Value out = json::Value::object();
  std::string text = R"({"desktop":)" + json::Writer().string(name).take();
  const auto rest = json::to_compact(fields.is_object() ? fields : out);
  if (rest.size() > 2) text += "," + rest.substr(1, rest.size() - 2);
  return text + "}";
}

namespace {

// How much virtual time passes between two services of the main queue: the companion loop's period.
constexpr std::uint64_t kMainQueueSliceMs = 8;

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

sensing::RawInputDecoder& HarnessSession::process_raw_input() {
  static platform::RawInputCounters counters;
  static sensing::RawInputDecoder decoder(counters);
  return decoder;
}

HarnessSession::HarnessSession(HarnessOptions options, std::ostream& out)
    : options_(std::move(options)), out_(out), host_(options_.data_dir) {
  if (options_.chat_mock) chat_ = std::make_unique<ChatMock>();
  host_.on_emit([this](const pemo::doubles::EmittedEvent& e) {
    print("{\"event\":" + json::Writer().string(e.name).take() + ",\"payload\":" + e.payload + "}");
  });
  // Printed from the main queue, as events are, so a launch keeps its place among them.
  launcher_.on_launch([this](const pemo::doubles::Launch& launch) {
    json::Writer w;
    w.begin_object().key("launch").begin_object().key("path").string(launch.program.string()).key("args");
    w.begin_array();
    for (const auto& arg : launch.args) w.string(arg);
    w.end_array().end_object().end_object();
    host_.post_to_main([this, line = w.take()] { print(line); });
  });
  std::unique_ptr<core::VirtualRuntime> runtime;
  if (options_.linux_desktop) {
    auto connected = platform::x11::X11Desktop::connect();
    if (!connected) throw std::runtime_error("no X11 desktop: " + connected.error());
    x11_desktop_ = std::move(*connected);
  } else {
    runtime = std::make_unique<core::VirtualRuntime>(clock_);
    runtime_ = runtime.get();
  }
  if (!options_.linux_desktop) start_simulated_desktop();
  if (options_.linux_desktop) desktop_accessibility_ = std::make_unique<platform::atspi::AtspiAccessibility>(decoder_);
  focus_worker_ = std::make_unique<sensing::AccessibilityWorker>(
      desktop_accessibility_ ? *desktop_accessibility_ : static_cast<platform::Accessibility&>(accessibility_),
      desktop());
  program_probe_ = std::make_unique<ScenarioFocusProbe>(focus_probe_, *focus_worker_);
  std::vector<std::string_view> argv{"pemo-harness"};
  if (options_.autostart) argv.emplace_back("--autostart");
  // The audio thread runs on real time into a device that nothing plays: cues are accepted and
  // rendered, nothing is heard.
  application_ = std::make_unique<shell::Application>(
      shell::ApplicationParts{
          .host = host_,
          .desktop = &desktop(),
          .raw_input = decoder_,
          .build_configuration =
              [] { return std::expected<shell::AppConfiguration, std::string>(harness_configuration()); },
          .make_command_handler = [](shell::state::App& app) { return shell::commands::make_command_handler(app); },
          .runtime = std::move(runtime),
          .audio_device = std::make_shared<pemo::doubles::RecordingAudioOutput>(),
          .audio_sender = std::nullopt,
          .secrets = &secrets_,
          .agent_bridge_port = options_.bridge_port,
          .own_origins = {},
          .releases = {updater::hosting_under_origin(options_.release_host), options_.ca_file,
                       updater::process_environment},
          .launcher = launcher_,
          .focus_probe = options_.linux_desktop ? nullptr : program_probe_.get(),
          .selection = options_.linux_desktop ? nullptr : &selection_,
          // On the real desktop the loop would take the raw-input counters every 8 ms, before a
          // query could show them: that mode checks the desktop's readers, not the loop.
          .companion_loop = !options_.linux_desktop,
      },
      argv);
  (void)application_->run();
  if (!options_.linux_desktop && !options_.raw_input_fails) raw_input_.raw_input_registered.store(true);
  register_stimuli();
  register_input_stimuli();
  register_window_stimuli();
  register_file_stimuli();
  register_query_stimuli();
  register_tray_stimuli();
  register_desktop_fact_queries();
  register_focus_target_stimuli();
  register_loop_stimuli();
  register_magic_stimuli();
  if (options_.linux_desktop) {
    desktop().start_window_events(decoder_);
    refuse_desktop_stand_ins();
  }
}

HarnessSession::~HarnessSession() {
  if (chat_) chat_->release();
  if (runtime_ != nullptr) runtime_->wait_idle();
}

platform::Desktop& HarnessSession::desktop() {
  if (x11_desktop_) return *x11_desktop_;
  return desktop_;
}

bool HarnessSession::ended() {
  const auto code = host_.exit_code();
  if (!code) return false;
  if (!exit_printed_) print("{\"exit\":" + std::to_string(*code) + "}");
  exit_printed_ = true;
  return true;
}

void HarnessSession::print(const std::string& line) {
  std::lock_guard lock(out_mutex_);
  out_ << (chat_ ? chat_->named(line) : line) << '\n';
  out_.flush();
}

bool HarnessSession::pump_until(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    host_.run_posted();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  host_.run_posted();
  return true;
}

bool HarnessSession::handle_line(std::string_view line) {
  if (line.find_first_not_of(" \t\r") == std::string_view::npos) return true;
  auto request = json::parse(chat_ ? chat_->resolved(std::string(line)) : std::string(line));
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
    if (chat_) chat_->release();  // a held reply would hold the casts waiting on it
    if (runtime_ != nullptr) runtime_->wait_idle();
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
  const auto window = request.contains("window") ? json::read_string(request["window"]) : std::string("optimizer");
  if (!window) {
    print(error_line("invoke: window: " + window.error()));
    return;
  }
  platform::PageCall call;
  call.command = name.get<std::string>();
  call.window_label = *window;
  call.args_json = json::to_compact(request.contains("args") ? request["args"] : json::Value::object());
  std::promise<platform::PageAnswer> answered;
  auto answer = answered.get_future();
  host_.page_call(call, [&answered](platform::PageAnswer a) { answered.set_value(std::move(a)); });
  // This thread is the host's main thread: it keeps pumping while the command runs.
  while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) host_.run_posted();
  host_.run_posted();
  const auto result = answer.get();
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
  if (runtime_ != nullptr) {
    // The main queue is served between the loop's ticks, as a running program's event loop
    // serves it, so each pass's pet frame reaches the pages before the next pass starts.
    for (std::uint64_t done = 0; done < *n;) {
      const std::uint64_t step = std::min<std::uint64_t>(*n - done, kMainQueueSliceMs);
      runtime_->advance_ms(step);
      runtime_->wait_idle();
      host_.run_posted();
      done += step;
    }
  } else {
    // The system clock: the time passes while the main queue keeps being served.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(*n);
    while (std::chrono::steady_clock::now() < until) {
      host_.run_posted();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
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
  // The companion switch as the controller takes it (without the file, the tray or the audio
  // thread), so both delivery branches of the agent bridge can be driven.
  stimuli_["companion"] = [this](const json::Value& v) {
    if (!v.is_boolean()) return error_line("companion: expected true or false");
    shell::state::App& app = application_->app();
    app.state.companion_controller.write_or_skip(
        [&](companion::CompanionController& c) { companion::set_companion_active(c, v.get<bool>(), app.clock); });
    return std::string("{\"desktop\":\"companion\"}");
  };
  stimuli_["focus"] = [this](const json::Value& v) {
    const auto focused =
        v.is_object() && v.contains("focused") ? json::read_bool(v["focused"]) : json::Read<bool>(true);
    if (!v.is_object() || !v.contains("window") || !v["window"].is_string() || !focused) {
      return error_line("focus: expected {\"window\":label,\"focused\":bool}");
    }
    host_.user_focuses(v["window"].get<std::string>(), *focused);
    return std::string("{\"desktop\":\"focus\"}");
  };
}

}  // namespace pemo::harness

namespace pemo::harness {

std::string HarnessSession::counters_line(std::string_view stimulus, bool full) const {
  const auto t = raw_input_.totals();
  json::Writer w;
  w.begin_object()
      .key("desktop")
      .string(stimulus)
      .key("counters")
      .begin_object()
      .key("physicalKeystrokes")
      .u64(t.physical_keystrokes)
      .key("physicalActions")
      .u64(t.physical_actions)
      .key("pointerMoves")
      .u64(t.pointer_moves)
      .key("injectedInputs")
      .u64(t.injected_inputs)
      .key("pointerButtons")
      .u64(t.pointer_buttons);
  if (full) {
    w.key("windowEvents")
        .u64(t.window_events)
        .key("lastLeftPressInjected")
        .boolean(t.last_left_press_injected)
        .key("rawInputRegistered")
        .boolean(t.raw_input_registered);
  }
  return w.end_object().end_object().take();
}

namespace {

void write_snapshot(json::Writer& w, const sensing::ForegroundAppSnapshot& s) {
  w.begin_object()
      .key("processName")
      .string(s.process_name)
      .key("pid")
      .u64(s.pid)
      .key("windowId")
      .u64(s.window_id)
      .key("left")
      .f64(s.left)
      .key("top")
      .f64(s.top)
      .key("right")
      .f64(s.right)
      .key("bottom")
      .f64(s.bottom)
      .key("workTop")
      .f64(s.work_top)
      .end_object();
}

}  // namespace

void HarnessSession::register_query_stimuli() {
  // {"main_queue":true}: the most closures the main thread's queue has held at once so far.
  stimuli_["main_queue"] = [this](const json::Value&) {
    return "{\"desktop\":\"main_queue\",\"longest\":" + std::to_string(host_.main_queue_longest()) + "}";
  };
  // {"counters":true}: the raw-input counters with the window events and the two flags.
  stimuli_["counters"] = [this](const json::Value&) { return counters_line("counters", true); };
  // {"capture_foreground":true}: the application in front as the companion would capture it.
  stimuli_["capture_foreground"] = [this](const json::Value&) {
    auto& d = desktop();
    const auto got = sensing::capture_foreground_app(d, application_->state().last_external_foreground, d.own_pid());
    json::Writer w;
    w.begin_object().key("desktop").string("capture_foreground").key("snapshot");
    if (got.snapshot) {
      write_snapshot(w, *got.snapshot);
    } else {
      w.null();
    }
    return w.key("ownInFront").boolean(got.own_in_front).end_object().take();
  };
}

void HarnessSession::refuse_desktop_stand_ins() {
  for (const std::string name :
       {"keys", "clicks", "wheel", "move", "foreground", "active", "focused_element", "pointer", "fullscreen",
        "tracked_window_moved", "probe_reply", "probe_requests", "copy", "sleep_ms", "wall_clock_ms", "focused_text",
        "chords", "copy_answer", "user_clipboard"}) {
    stimuli_[name] = [name](const json::Value&) {
      return error_line(name + ": the desktop is real in this mode; act on it instead");
    };
  }
}

void HarnessSession::register_input_stimuli() {
  // {"keys":N} or {"keys":{"count":N,"injected":true}}: N key presses, 30 ms apart on the clock.
  stimuli_["keys"] = [this](const json::Value& v) {
    const json::Value& count_value = v.is_object() ? v.value("count", json::Value()) : v;
    auto count = json::read_u32(count_value);
    const auto injected =
        v.is_object() && v.contains("injected") ? json::read_bool(v["injected"]) : json::Read<bool>(false);
    if (!count || *count > 10'000) return error_line("keys: expected a count from 0 to 10000");
    if (!injected) return error_line("keys: injected: " + injected.error());
    const auto origin = *injected ? platform::InputOrigin::injected : platform::InputOrigin::physical;
    for (std::uint32_t i = 0; i < *count; ++i) {
      const auto tick = static_cast<std::uint32_t>(clock_.monotonic_ms() + i * 30U);
      const auto key = platform::KeyCode::from_virtual_key(0x41);
      decoder_.key({key, platform::KeyTransition::down, origin, tick});
      decoder_.key({key, platform::KeyTransition::up, origin, tick + 10U});
    }
    return counters_line("keys");
  };
  const auto mouse = [this](std::string name, std::uint16_t down, std::uint16_t up, std::int32_t dx) {
    stimuli_[name] = [this, name, down, up, dx](const json::Value& v) {
      auto count = json::read_u32(v);
      if (!count || *count > 10'000) return error_line(name + ": expected a count from 0 to 10000");
      for (std::uint32_t i = 0; i < *count; ++i) {
        sensing::decode_mouse_report(raw_input_, {down, dx, 0, platform::InputOrigin::physical});
        if (up != 0) sensing::decode_mouse_report(raw_input_, {up, 0, 0, platform::InputOrigin::physical});
      }
      return counters_line(name);
    };
  };
  mouse("clicks", platform::mouse_flags::kLeftDown, platform::mouse_flags::kLeftUp, 0);
  mouse("wheel", platform::mouse_flags::kWheel, 0, 0);
  mouse("move", 0, 0, 1);
}

}  // namespace pemo::harness

namespace pemo::harness {

namespace {

// The companion's files in the data folder (and its packs), each with its content when short
// and readable, else its size: what a scenario leaves behind, temporary files included.
json::Value companion_files(const std::filesystem::path& folder) {
  json::Value files = json::Value::object();
  const auto add = [&files](const std::filesystem::path& path, const std::string& name) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      files[name] = "not a regular file";
      return;
    }
    const auto text = core::read_file_capped(path, 200);
    files[name] = text && core::unicode::is_valid_utf8(*text)
                      ? json::Value(*text)
                      : json::Value(std::to_string(std::filesystem::file_size(path, ec)) + " bytes");
  };
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const auto name = entry.path().filename().string();
    if (name.starts_with("companion") || name.starts_with(".pemo-companion")) add(entry.path(), name);
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder / "packs", ec)) {
    add(entry.path(), "packs/" + entry.path().filename().string());
  }
  return files;
}

}  // namespace

void HarnessSession::register_file_stimuli() {
  // {"files":true}: lists the companion files left in the data folder.
  stimuli_["files"] = [this](const json::Value&) {
    return "{\"desktop\":\"files\",\"files\":" + json::to_compact(companion_files(host_.app_data_dir().value())) + "}";
  };
  // {"file":{"name":N,"text":T,"pad_to":B}}: puts a file as another program would (padded with
  // spaces to B bytes), so scenarios can meet oversized or damaged files.
  stimuli_["file"] = [this](const json::Value& v) {
    const bool ok = v.is_object() && v.contains("name") && v["name"].is_string() && v.contains("text") &&
                    v["text"].is_string() && v.value("pad_to", 0U) <= 1U << 20;
    const auto name = ok ? v["name"].get<std::string>() : std::string();
    if (!ok || name.find("..") != std::string::npos) return error_line("file: expected {\"name\",\"text\",\"pad_to\"}");
    auto text = v["text"].get<std::string>();
    text.resize(std::max<std::size_t>(text.size(), v.value("pad_to", 0U)), ' ');
    const auto path = host_.app_data_dir().value() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return std::string("{\"desktop\":\"file\"}");
  };
}

}  // namespace pemo::harness
