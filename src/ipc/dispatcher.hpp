// The one dispatcher for page calls: looks the name up in the command table, reads the arguments
// in table order with the framework's rejection texts, runs the body inline (sync) or as a task
// (async), turns a body that throws into a rejection, and answers the responder exactly once.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_read.hpp"
#include "core/runtime.hpp"
#include "ipc/command_table.hpp"
#include "platform/host.hpp"

namespace pemo::ipc {

// The arguments of one call after reading, by position in the command's table row.
// Optional arguments that were missing or null read as absent.
class CallArgs {
 public:
  explicit CallArgs(std::vector<core::json::Value> values) : values_(std::move(values)) {}
  [[nodiscard]] std::string text(std::size_t i) const;
  [[nodiscard]] bool boolean(std::size_t i) const;
  [[nodiscard]] std::uint32_t u32(std::size_t i) const;
  [[nodiscard]] std::int32_t i32(std::size_t i) const;
  [[nodiscard]] std::vector<std::uint32_t> list_u32(std::size_t i) const;
  [[nodiscard]] std::optional<std::string> opt_text(std::size_t i) const;
  [[nodiscard]] std::optional<bool> opt_boolean(std::size_t i) const;
  [[nodiscard]] std::optional<std::uint32_t> opt_u32(std::size_t i) const;
  // A record argument as given (already checked by its reader).
  [[nodiscard]] const core::json::Value& value(std::size_t i) const { return values_.at(i); }

 private:
  std::vector<core::json::Value> values_;
};

// A body's outcome: the result as compact JSON text, or the rejection message.
using Answer = std::expected<std::string, std::string>;
using Body = std::function<Answer(const CallArgs&)>;
using RecordReaderFn = std::function<core::json::Read<void>(const core::json::Value&)>;

[[nodiscard]] std::string not_found_text(std::string_view command);
[[nodiscard]] std::string missing_key_text(std::string_view command, std::string_view key);
[[nodiscard]] std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason);
// What a call answers when its body throws.
[[nodiscard]] std::string failed_body_text(std::string_view command, std::string_view reason);
[[nodiscard]] std::string bytes_payload_text(std::string_view command, std::string_view key);
// What a command whose feature is not part of this build answers.
inline constexpr std::string_view kNotAvailable = "This feature is not available in this build yet.";

class Dispatcher {
 public:
  explicit Dispatcher(core::Runtime& runtime);

  // Attaches the body of a table command (replacing the not-available body). A name that is not
  // in the table throws std::invalid_argument: a wiring fault that must stop start-up.
  void attach(std::string_view command, Body body);
  // The reader that checks record arguments of this name ("StoredUserPreferences", …).
  void attach_record_reader(std::string_view record, RecordReaderFn reader);

  // Handles one page call and answers `respond` exactly once (an unknown name with the
  // not-found text). Returns whether the name is a command.
  bool dispatch(const platform::PageCall& call, platform::Responder respond) const;

  // Reads the arguments of a call as the table says; public for the harness and tests.
  [[nodiscard]] std::expected<CallArgs, std::string> read_args(const CommandSpec& spec,
                                                               const std::optional<std::string>& args_json) const;

 private:
  [[nodiscard]] static Answer run_body(std::string_view command, const Body& body, const CallArgs& args);
  [[nodiscard]] Answer run(const CommandSpec& spec, const std::optional<std::string>& args_json) const;

  core::Runtime& runtime_;
  std::map<std::string, Body, std::less<>> bodies_;
  std::map<std::string, RecordReaderFn, std::less<>> record_readers_;
};

}  // namespace pemo::ipc
