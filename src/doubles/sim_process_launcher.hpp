// The simulated launcher: records every start (program and arguments), starts nothing, and fails
// with a given text on request.
#pragma once

#include <functional>
#include <mutex>
#include <optional>

#include "platform/process_launcher.hpp"

namespace pemo::doubles {

struct Launch {
  std::filesystem::path program;
  std::vector<std::string> args;
  bool operator==(const Launch&) const = default;
};

class SimProcessLauncher final : public platform::ProcessLauncher {
 public:
  std::expected<void, std::string> launch_detached(const std::filesystem::path& program,
                                                   const std::vector<std::string>& args) override;

  // Every later start fails with `error` (none: they succeed again).
  void fail_with(std::optional<std::string> error);
  // Told of each recorded start as it happens (the harness prints them).
  void on_launch(std::function<void(const Launch&)> sink);
  [[nodiscard]] std::vector<Launch> launches() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> failure_;
  std::function<void(const Launch&)> sink_;
  std::vector<Launch> launches_;
};

}  // namespace pemo::doubles
