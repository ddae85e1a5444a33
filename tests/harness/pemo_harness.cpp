// pemo-harness: drives the whole back end headless. JSON lines in (invoke, advance_ms, desktop,
// quit), results and events out, nothing else on standard output.
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "harness/harness_session.hpp"

namespace {

// Reads standard input as it comes while this thread, the host's main thread, keeps pumping its
// queue, so events other threads emit between lines (the agent bridge's) are printed as they
// happen. A last line without its line feed still counts.
void serve(pemo::harness::HarnessSession& session) {
  std::string pending;
  std::array<char, 4096> chunk{};
  for (;;) {
    session.pump();
    if (session.ended()) return;
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (::poll(&in, 1, 5) <= 0) continue;
    const ssize_t n = ::read(STDIN_FILENO, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (!pending.empty()) (void)session.handle_line(pending);
      return;
    }
    pending.append(chunk.data(), static_cast<std::size_t>(n));
    for (auto eol = pending.find('\n'); eol != std::string::npos; eol = pending.find('\n')) {
      const std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      if (!session.handle_line(line) || session.ended()) return;
    }
  }
}

std::filesystem::path fresh_temp_dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "pemo-harness-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) return std::filesystem::temp_directory_path() / "pemo-harness";
  return tmpl;
}

}  // namespace

int main(int argc, char** argv) {
  pemo::harness::HarnessOptions options;
  options.bridge_port = 27431;
  bool temporary = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data-dir" && i + 1 < argc) {
      options.data_dir = argv[++i];
      temporary = false;
    } else if (arg == "--bridge-port" && i + 1 < argc) {
      const int port = std::atoi(argv[++i]);
      if (port < 0 || port > 65535) {
        std::cerr << "pemo-harness: --bridge-port takes 0 to 65535\n";
        return 2;
      }
      options.bridge_port = port == 0 ? std::nullopt : std::optional<std::uint16_t>(static_cast<std::uint16_t>(port));
    } else if (arg == "--release-host" && i + 1 < argc) {
      options.release_host = argv[++i];
    } else if (arg == "--ca-file" && i + 1 < argc) {
      options.ca_file = argv[++i];
    } else if (arg == "--linux-desktop") {
      options.linux_desktop = true;
    } else if (arg == "--autostart") {
      options.autostart = true;
    } else if (arg == "--chat-mock") {
      options.chat_mock = true;
    } else if (arg == "--raw-input-fails") {
      options.raw_input_fails = true;
    } else {
      std::cerr << "usage: pemo-harness [--data-dir DIR] [--bridge-port N] [--release-host ORIGIN] [--ca-file PEM] "
                   "[--linux-desktop] [--autostart] [--chat-mock] [--raw-input-fails]\n";
      return 2;
    }
  }
  if (temporary) options.data_dir = fresh_temp_dir();
  int code = 0;
  try {
    pemo::harness::HarnessSession session(options, std::cout);
    serve(session);
  } catch (const std::runtime_error& e) {
    std::cerr << "pemo-harness: " << e.what() << '\n';
    code = 1;
  }
  if (temporary) {
    std::error_code ec;
    std::filesystem::remove_all(options.data_dir, ec);
  }
  return code;
}
