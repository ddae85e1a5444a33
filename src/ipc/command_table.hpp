// The 55 commands the pages may call: name, arguments (key and kind, in reading order) and
// whether the command runs as an async task. Bodies are attached by area (bodies_*.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/json_read.hpp"

namespace pemo::ipc {

enum class ArgKind : std::uint8_t { text, boolean, u32, i32, list_u32, record };

struct ArgSpec {
  std::string_view key;
  ArgKind kind = ArgKind::text;
  bool optional = false;
  std::string_view record;  // record kind only: the record's name, e.g. "StoredUserPreferences"
};

enum class Runs : std::uint8_t { sync, async };

struct CommandSpec {
  std::string_view name;
  std::span<const ArgSpec> args;
  Runs runs = Runs::sync;
};

// An argument's kind as a record's field list spells it (core::json::kind_of): "string", "bool",
// "u32", "i32", "list<u32>", or the record's name.
[[nodiscard]] std::string arg_kind_name(const ArgSpec& arg);

// All commands in table order.
[[nodiscard]] std::span<const CommandSpec> command_table();
// Exact, case-sensitive lookup.
[[nodiscard]] const CommandSpec* find_command(std::string_view name);

}  // namespace pemo::ipc
