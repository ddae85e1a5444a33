#include "ipc/dispatcher.hpp"

#include <exception>
#include <stdexcept>

#include "core/json_parse.hpp"

namespace pemo::ipc {

namespace json = core::json;

std::string not_found_text(std::string_view command) { return "Command " + std::string(command) + " not found"; }

std::string missing_key_text(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

std::string failed_body_text(std::string_view command, std::string_view reason) {
  return "command " + std::string(command) + " failed: " + std::string(reason);
}

std::string bytes_payload_text(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " expected a value for key " + std::string(key) +
         " but the IPC call used a bytes payload";
}

namespace {

// The check of an argument by its table kind alone, for commands whose body reads no arguments.
json::Read<void> check_kind(const ArgSpec& arg, const json::Value& v) {
  const auto as_void = [](auto r) -> json::Read<void> {
    if (!r) return std::unexpected(std::move(r.error()));
    return {};
  };
  switch (arg.kind) {
    case ArgKind::text:
      return as_void(json::read_string(v));
    case ArgKind::boolean:
      return as_void(json::read_bool(v));
    case ArgKind::u32:
      return as_void(json::read_u32(v));
    case ArgKind::i32:
      return as_void(json::read_i32(v));
    case ArgKind::list_u32:
      return as_void(json::read_list(v, json::read_u32));
    case ArgKind::record:
      if (!v.is_object() && !v.is_array()) {
        return std::unexpected(json::invalid_type(v, "struct " + std::string(arg.record)));
      }
      return {};
  }
  return {};
}

std::expected<void, std::string> check_args_by_table(const CommandSpec& spec, const json::Value& object) {
  for (const auto& arg : spec.args) {
    const auto it = object.find(arg.key);
    if (it == object.end() || (arg.optional && it->is_null())) {
      if (!arg.optional) return std::unexpected(missing_key_text(spec.name, arg.key));
      continue;
    }
    if (auto ok = check_kind(arg, *it); !ok) return std::unexpected(invalid_args_text(spec.name, arg.key, ok.error()));
  }
  return {};
}

Dispatcher::Runner unchecked_body(const CommandSpec& spec, std::function<Answer()> body) {
  return [&spec, body = std::move(body)](const json::Value& object) -> Answer {
    if (auto ok = check_args_by_table(spec, object); !ok) return std::unexpected(std::move(ok.error()));
    return body();
  };
}

// A body that throws rejects its call; the lock it held is poisoned by the unwinding guard.
Answer run_caught(std::string_view command, const Dispatcher::Runner& runner, const json::Value& object) {
  try {
    return runner(object);
  } catch (const std::exception& e) {
    return std::unexpected(failed_body_text(command, e.what()));
  } catch (...) {
    return std::unexpected(failed_body_text(command, "unknown error"));
  }
}

}  // namespace

Dispatcher::Dispatcher(core::Runtime& runtime) : runtime_(runtime) {
  for (const auto& spec : command_table()) {
    install(spec, unchecked_body(spec, [] { return Answer(std::unexpected(std::string(kNotAvailable))); }));
  }
}

const CommandSpec& Dispatcher::table_row(std::string_view command) const {
  const CommandSpec* spec = find_command(command);
  if (spec == nullptr) {
    throw std::invalid_argument("cannot attach a body to `" + std::string(command) +
                                "`: it is not a command of the table");
  }
  return *spec;
}

void Dispatcher::check_row(const CommandSpec& spec, const std::vector<RowField>& row) {
  const auto describe_row = [](const auto& fields, auto key_of, auto kind_of, auto optional_of) {
    std::string out;
    for (const auto& f : fields) {
      out += (out.empty() ? "" : ", ") + std::string(key_of(f)) + ": " + kind_of(f) + (optional_of(f) ? "?" : "");
    }
    return "(" + out + ")";
  };
  const std::string table = describe_row(
      spec.args, [](const ArgSpec& a) { return a.key; }, arg_kind_name, [](const ArgSpec& a) { return a.optional; });
  const std::string record = describe_row(
      row, [](const RowField& f) { return f.key; }, [](const RowField& f) { return f.kind; },
      [](const RowField& f) { return f.optional; });
  if (table != record) {
    throw std::invalid_argument("the arguments of `" + std::string(spec.name) + "` are " + record +
                                " but the table says " + table);
  }
}

void Dispatcher::attach_without_args(std::string_view command, std::function<Answer()> body) {
  const CommandSpec& spec = table_row(command);
  install(spec, unchecked_body(spec, std::move(body)));
}

void Dispatcher::install(const CommandSpec& spec, Runner runner) {
  runners_[std::string(spec.name)] = std::move(runner);
}

Answer Dispatcher::run(const CommandSpec& spec, const std::optional<std::string>& args_json) const {
  if (!args_json && !spec.args.empty()) return std::unexpected(bytes_payload_text(spec.name, spec.args.front().key));
  json::Value object = json::Value::object();
  if (args_json) {
    auto parsed = json::parse(*args_json);
    if (parsed && parsed->is_object()) object = std::move(*parsed);
  }
  return run_caught(spec.name, runners_.find(spec.name)->second, object);
}

bool Dispatcher::dispatch(const platform::PageCall& call, platform::Responder respond) const {
  const CommandSpec* spec = find_command(call.command);
  if (spec == nullptr) {
    respond(std::unexpected(not_found_text(call.command)));
    return false;
  }
  if (spec->runs == Runs::sync) {
    respond(run(*spec, call.args_json));
    return true;
  }
  runtime_.spawn([this, spec, args = call.args_json, respond = std::move(respond)] { respond(run(*spec, args)); });
  return true;
}

}  // namespace pemo::ipc
