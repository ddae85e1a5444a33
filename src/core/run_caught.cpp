#include "core/run_caught.hpp"

#include <exception>

#include "core/diagnostics.hpp"

namespace pemo::core {

std::optional<std::string> run_caught(std::string_view where, const std::function<void()>& work) {
  std::string failure;
  try {
    work();
    return std::nullopt;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "an unknown exception";
  }
  diagnostic("Runtime", std::string(where) + " failed: " + failure);
  return failure;
}

}  // namespace pemo::core
