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

std::string bytes_payload_text(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " expected a value for key " + std::string(key) +
         " but the IPC call used a bytes payload";
}

std::string failed_body_text(std::string_view command, std::string_view reason) {
  return "command " + std::string(command) + " failed: " + std::string(reason);
}

std::string CallArgs::text(std::size_t i) const { return values_.at(i).get<std::string>(); }
bool CallArgs::boolean(std::size_t i) const { return values_.at(i).get<bool>(); }
std::uint32_t CallArgs::u32(std::size_t i) const { return values_.at(i).get<std::uint32_t>(); }
std::int32_t CallArgs::i32(std::size_t i) const { return values_.at(i).get<std::int32_t>(); }
std::vector<std::uint32_t> CallArgs::list_u32(std::size_t i) const {
  return values_.at(i).get<std::vector<std::uint32_t>>();
}
std::optional<std::string> CallArgs::opt_text(std::size_t i) const {
  return values_.at(i).is_null() ? std::nullopt : std::optional(text(i));
}
std::optional<bool> CallArgs::opt_boolean(std::size_t i) const {
  return values_.at(i).is_null() ? std::nullopt : std::optional(boolean(i));
}
std::optional<std::uint32_t> CallArgs::opt_u32(std::size_t i) const {
  return values_.at(i).is_null() ? std::nullopt : std::optional(u32(i));
}

Dispatcher::Dispatcher(core::Runtime& runtime) : runtime_(runtime) {
  for (const auto& spec : command_table()) {
    bodies_.emplace(std::string(spec.name),
                    [](const CallArgs&) -> Answer { return std::unexpected(std::string(kNotAvailable)); });
  }
}

void Dispatcher::attach(std::string_view command, Body body) {
  const auto it = bodies_.find(command);
  if (it == bodies_.end()) {
    throw std::invalid_argument("cannot attach a body to `" + std::string(command) +
                                "`: it is not a command of the table");
  }
  it->second = std::move(body);
}

void Dispatcher::attach_record_reader(std::string_view record, RecordReaderFn reader) {
  record_readers_[std::string(record)] = std::move(reader);
}

namespace {

json::Read<void> check_kind(const ArgSpec& arg, const json::Value& v,
                            const std::map<std::string, RecordReaderFn, std::less<>>& readers) {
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
    case ArgKind::record: {
      if (const auto it = readers.find(arg.record); it != readers.end()) return it->second(v);
      if (!v.is_object() && !v.is_array())
        return std::unexpected(json::invalid_type(v, "struct " + std::string(arg.record)));
      return {};
    }
  }
  return {};
}

}  // namespace

std::expected<CallArgs, std::string> Dispatcher::read_args(const CommandSpec& spec,
                                                           const std::optional<std::string>& args_json) const {
  json::Value object = json::Value::object();
  if (args_json) {
    auto parsed = json::parse(*args_json);
    if (parsed && parsed->is_object()) object = std::move(*parsed);
  }
  std::vector<json::Value> values;
  values.reserve(spec.args.size());
  for (const auto& arg : spec.args) {
    if (!args_json) return std::unexpected(bytes_payload_text(spec.name, arg.key));
    const auto it = object.find(arg.key);
    if (it == object.end() || (arg.optional && it->is_null())) {
      if (!arg.optional) return std::unexpected(missing_key_text(spec.name, arg.key));
      values.emplace_back(nullptr);
      continue;
    }
    if (auto ok = check_kind(arg, *it, record_readers_); !ok) {
      return std::unexpected(invalid_args_text(spec.name, arg.key, ok.error()));
    }
    values.push_back(*it);
  }
  return CallArgs(std::move(values));
}

// A body that throws rejects its call; the lock it held is poisoned by the unwinding guard.
Answer Dispatcher::run_body(std::string_view command, const Body& body, const CallArgs& args) {
  try {
    return body(args);
  } catch (const std::exception& e) {
    return std::unexpected(failed_body_text(command, e.what()));
  } catch (...) {
    return std::unexpected(failed_body_text(command, "unknown error"));
  }
}

Answer Dispatcher::run(const CommandSpec& spec, const std::optional<std::string>& args_json) const {
  auto args = read_args(spec, args_json);
  if (!args) return std::unexpected(std::move(args.error()));
  return run_body(spec.name, bodies_.find(spec.name)->second, *args);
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
