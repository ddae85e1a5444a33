#include "doubles/sim_process_launcher.hpp"

namespace pemo::doubles {

std::expected<void, std::string> SimProcessLauncher::launch_detached(const std::filesystem::path& program,
                                                                     const std::vector<std::string>& args) {
  std::function<void(const Launch&)> sink;
  Launch launch{program, args};
  {
    const std::lock_guard lock(mutex_);
    if (failure_) return std::unexpected(*failure_);
    launches_.push_back(launch);
    sink = sink_;
  }
  if (sink) sink(launch);
  return {};
}

void SimProcessLauncher::fail_with(std::optional<std::string> error) {
  const std::lock_guard lock(mutex_);
  failure_ = std::move(error);
}

void SimProcessLauncher::on_launch(std::function<void(const Launch&)> sink) {
  const std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

std::vector<Launch> SimProcessLauncher::launches() const {
  const std::lock_guard lock(mutex_);
  return launches_;
}

}  // namespace pemo::doubles
