#include "core/run_caught.hpp"

#include <exception>
#include <string>

#include "core/diagnostics.hpp"

namespace pemo::core {

void run_caught(std::string_view where, const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    diagnostic("Runtime", std::string(where) + " failed: " + e.what());
  } catch (...) {
    diagnostic("Runtime", std::string(where) + " failed");
  }
}

}  // namespace pemo::core
