// pemo-harness: drives the whole back end headless. JSON lines in (invoke, advance_ms, desktop,
// quit), results and events out, nothing else on standard output.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "harness/harness_session.hpp"

namespace {

std::filesystem::path fresh_temp_dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "pemo-harness-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) return std::filesystem::temp_directory_path() / "pemo-harness";
  return tmpl;
}

}  // namespace

int main(int argc, char** argv) {
  pemo::harness::HarnessOptions options;
  bool temporary = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data-dir" && i + 1 < argc) {
      options.data_dir = argv[++i];
      temporary = false;
    } else {
      std::cerr << "usage: pemo-harness [--data-dir DIR]\n";
      return 2;
    }
  }
  if (temporary) options.data_dir = fresh_temp_dir();
  {
    pemo::harness::HarnessSession session(options, std::cout);
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!session.handle_line(line)) break;
    }
  }
  if (temporary) {
    std::error_code ec;
    std::filesystem::remove_all(options.data_dir, ec);
  }
  return 0;
}
