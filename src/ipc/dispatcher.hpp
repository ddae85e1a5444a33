// The one dispatcher for page calls: looks the name up in the command table, reads the arguments
// in table order with the framework's rejection texts, runs the body inline (sync) or as a task
// (async), turns a body that throws into a rejection, and answers the responder exactly once.
//
// A body receives its typed arguments, read once: an argument record declares its fields (key and
// kind, in order, see core/json_record.hpp) and attaching checks that list against the table row.
// It returns its typed result (a described record, a scalar, or Done for null), which the
// dispatcher writes, or the rejection message.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/json_record.hpp"
#include "core/runtime.hpp"
#include "ipc/command_table.hpp"
#include "platform/host.hpp"

namespace pemo::ipc {

// A call's outcome: the result as compact JSON text, or the rejection message.
using Answer = std::expected<std::string, std::string>;

// A body's outcome: its typed result, or the rejection message.
template <class T>
using Result = std::expected<T, std::string>;
// The result of a body that answers null.
using Done = std::monostate;
inline constexpr Done kDone{};

[[nodiscard]] std::string not_found_text(std::string_view command);
[[nodiscard]] std::string missing_key_text(std::string_view command, std::string_view key);
[[nodiscard]] std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason);
// What a call answers when its body throws.
[[nodiscard]] std::string failed_body_text(std::string_view command, std::string_view reason);
[[nodiscard]] std::string bytes_payload_text(std::string_view command, std::string_view key);
// What a command whose feature is not part of this build answers.
inline constexpr std::string_view kNotAvailable = "This feature is not available in this build yet.";

// Reads a command's arguments from the call's object through the record's field list: a missing
// optional (or null) reads as absent, a missing required key and a mistyped value reject with the
// framework texts, the first failing field in declared order deciding.
template <class Args>
std::expected<Args, std::string> read_command_args(std::string_view command, const core::json::Value& object,
                                                   const core::json::RecordFields<Args>& list) {
  Args args{};
  for (const auto& f : list.fields) {
    const auto it = object.find(f.key);
    if (it == object.end()) {
      if (f.presence == core::json::FieldPresence::optional_key) continue;
      return std::unexpected(missing_key_text(command, f.key));
    }
    if (auto ok = f.read(*it, args); !ok) return std::unexpected(invalid_args_text(command, f.key, ok.error()));
  }
  return args;
}

class Dispatcher {
 public:
  // Reads the arguments object of one call and runs the body with them.
  using Runner = std::function<Answer(const core::json::Value& args_object)>;

  explicit Dispatcher(core::Runtime& runtime);

  // Attaches the body of a table command (replacing the not-available body); the body receives its
  // arguments as the record `Args`, read through `list`. A name that is not in the table, or an
  // argument record that differs from the table row, throws std::invalid_argument: a wiring fault
  // that must stop start-up.
  template <class Args, class Body>
  void attach(std::string_view command, const core::json::RecordFields<Args>& list, Body body) {
    const CommandSpec& spec = table_row(command);
    check_row(spec, row_of(list));
    install(spec, [name = spec.name, list, body = std::move(body)](const core::json::Value& object) -> Answer {
      auto args = read_command_args(name, object, list);
      if (!args) return std::unexpected(std::move(args.error()));
      return written(body(std::move(*args)));
    });
  }
  template <core::json::Described Args, class Body>
  void attach(std::string_view command, Body body) {
    attach(command, core::json::fields_of<Args>(), std::move(body));
  }
  // A body that needs none of its arguments; they are still checked as the table says.
  template <std::invocable Body>
  void attach(std::string_view command, Body body) {
    attach_without_args(command, [body = std::move(body)]() -> Answer { return written(body()); });
  }

  // Handles one page call and answers `respond` exactly once (an unknown name with the
  // not-found text). Returns whether the name is a command.
  bool dispatch(const platform::PageCall& call, platform::Responder respond) const;

 private:
  struct RowField {
    std::string_view key;
    std::string kind;
    bool optional = false;
  };
  template <class Args>
  static std::vector<RowField> row_of(const core::json::RecordFields<Args>& list) {
    std::vector<RowField> row;
    for (const auto& f : list.fields) {
      row.push_back({f.key, f.kind, f.presence == core::json::FieldPresence::optional_key});
    }
    return row;
  }
  template <class T>
  static Answer written(Result<T> result) {
    if (!result) return std::unexpected(std::move(result.error()));
    return core::json::to_json(*result);
  }
  void attach_without_args(std::string_view command, std::function<Answer()> body);
  [[nodiscard]] const CommandSpec& table_row(std::string_view command) const;
  static void check_row(const CommandSpec& spec, const std::vector<RowField>& row);
  void install(const CommandSpec& spec, Runner runner);
  [[nodiscard]] Answer run(const CommandSpec& spec, const std::optional<std::string>& args_json) const;

  core::Runtime& runtime_;
  std::map<std::string, Runner, std::less<>> runners_;
};

}  // namespace pemo::ipc
