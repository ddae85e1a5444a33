// How early the program honours a stop signal. Starts the program without a display (a fresh home
// and XDG folders each start, removed after) and:
//   - watches /proc until the launcher has blocked SIGINT and SIGTERM, timed from its exec (then
//     stops it with SIGTERM);
//   - sends SIGINT, then SIGTERM, each a set time after the exec, and reads how the program ended:
//     exit 0 is a clean quit, a death by the signal a start that had not taken the signals yet.
// Nothing runs before a process has a processor: on a busy machine a new process may wait several
// milliseconds for one. With --realtime each start gets one at once (the first-in-first-out
// real-time class from just before its exec until its signal is sent or its block seen, then the
// normal class again; threads it starts meanwhile take the normal class), so the figures are the
// program's own and not the machine's queue. Needs the right to set that class (root).
// Prints every start and the figures, with the load average beside them (the machine may be shared).
//   early_signal_probe [--realtime] <program> [starts per signal, 20] [delay in microseconds, 1000]
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kQuitBound = 10s;  // a start still running this long after its signal is a hang
constexpr unsigned long kStopSignalBits = (1UL << (SIGINT - 1)) | (1UL << (SIGTERM - 1));

// A fresh home for one start, removed with it.
class FreshHome {
 public:
  FreshHome() {
    std::string pattern = (fs::temp_directory_path() / "pemo-early-signal-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(2);
    }
    path_ = pattern;
  }
  ~FreshHome() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  FreshHome(const FreshHome&) = delete;
  FreshHome& operator=(const FreshHome&) = delete;

  // This environment without a display, its home and XDG folders inside this one.
  [[nodiscard]] std::vector<std::string> environment() const {
    static constexpr std::string_view kReplaced[] = {
        "DISPLAY=", "WAYLAND_DISPLAY=", "HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_CONFIG_HOME="};
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      if (std::ranges::none_of(kReplaced, [&](std::string_view name) { return entry.starts_with(name); })) {
        out.emplace_back(entry);
      }
    }
    out.push_back("HOME=" + path_.string());
    out.push_back("XDG_DATA_HOME=" + (path_ / "data").string());
    out.push_back("XDG_CACHE_HOME=" + (path_ / "cache").string());
    out.push_back("XDG_CONFIG_HOME=" + (path_ / "config").string());
    return out;
  }
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

[[noreturn]] void fail(const char* what, int error) {
  std::fprintf(stderr, "early_signal_probe: %s: %s\n", what, std::strerror(error));
  std::exit(2);
}

struct Started {
  pid_t pid = -1;
  Clock::time_point exec_returned;
};

// Started as a shell starts a program: fork, then exec in the child. The parent learns the moment
// of the exec from a pipe closed on exec, which it polls without sleeping: a parent woken at the
// exec (as posix_spawn's is) would take the processor from the child just then.
Started start(const std::string& program, const FreshHome& home, bool realtime) {
  std::vector<std::string> env = home.environment();
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};
  const std::string log = (home.path() / "log").string();
  int exec_pipe[2];
  if (::pipe2(exec_pipe, O_CLOEXEC) != 0) fail("pipe2", errno);
  Started out;
  out.pid = ::fork();
  if (out.pid < 0) fail("fork", errno);
  if (out.pid == 0) {
    const sched_param first{.sched_priority = 1};
    int error = 0;
    if (realtime && ::sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &first) != 0) error = errno;
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (error == 0 && fd >= 0) {
      ::dup2(fd, STDOUT_FILENO);
      ::dup2(fd, STDERR_FILENO);
      ::execve(program.c_str(), argv, envp.data());
    }
    error = error != 0 ? error : errno;
    (void)::write(exec_pipe[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(exec_pipe[1]);
  ::fcntl(exec_pipe[0], F_SETFL, O_NONBLOCK);
  int error = 0;
  ssize_t got = 0;
  while ((got = ::read(exec_pipe[0], &error, sizeof error)) < 0 && errno == EAGAIN) {}
  out.exec_returned = Clock::now();
  ::close(exec_pipe[0]);
  if (got > 0) fail(realtime ? "real-time start" : "start", error);
  return out;
}

// The start's main thread back in the normal class; its other threads never left it.
void back_to_normal(pid_t pid) {
  const sched_param normal{.sched_priority = 0};
  (void)::sched_setscheduler(pid, SCHED_OTHER, &normal);
}

// The process's blocked signals, while /proc still shows it.
std::optional<unsigned long> blocked_signals(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigBlk:")) return std::stoul(line.substr(7), nullptr, 16);
  }
  return std::nullopt;
}

// How the start ended: "exit N", "killed by SIGx", or "hang" (ended with SIGKILL).
struct Ending {
  bool clean = false;
  std::string text;
  Clock::duration took{};
};

Ending wait_for_end(pid_t pid, Clock::time_point signalled) {
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() - signalled > kQuitBound) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return {false, "hang", Clock::now() - signalled};
    }
    std::this_thread::sleep_for(2ms);
  }
  const auto took = Clock::now() - signalled;
  if (WIFEXITED(status)) return {WEXITSTATUS(status) == 0, "exit " + std::to_string(WEXITSTATUS(status)), took};
  return {false, std::string("killed by SIG") + sigabbrev_np(WTERMSIG(status)), took};
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// From exec to the launcher's block, seen by reading /proc as fast as it answers.
void time_the_block(const std::string& program, int starts, bool realtime) {
  std::vector<double> seen;
  for (int i = 0; i < starts; ++i) {
    const FreshHome home;
    const Started s = start(program, home, realtime);
    std::optional<Clock::duration> after;
    while (!after && Clock::now() - s.exec_returned < kQuitBound) {
      const auto blocked = blocked_signals(s.pid);
      if (!blocked) break;
      if ((*blocked & kStopSignalBits) == kStopSignalBits) after = Clock::now() - s.exec_returned;
    }
    back_to_normal(s.pid);
    const auto signalled = Clock::now();
    ::kill(s.pid, SIGTERM);
    (void)wait_for_end(s.pid, signalled);
    if (after) seen.push_back(us(*after));
  }
  std::ranges::sort(seen);
  if (seen.empty()) {
    std::printf("block of SIGINT and SIGTERM: never seen\n");
    return;
  }
  std::printf("block of SIGINT and SIGTERM seen %.0f us after exec (median of %zu), at most %.0f us\n",
              seen[seen.size() / 2], seen.size(), seen.back());
}

// Each signal `starts` times, `delay` after exec; true when every start quit with exit 0.
bool signal_early(const std::string& program, int starts, Clock::duration delay, bool realtime) {
  bool all_clean = true;
  for (const int signal : {SIGINT, SIGTERM}) {
    int clean = 0;
    double earliest = 1e9;
    double latest = 0;
    for (int i = 0; i < starts; ++i) {
      const FreshHome home;
      const Started s = start(program, home, realtime);
      // Waited for without sleeping: a sleeper may wake well past its time on a busy machine.
      while (Clock::now() < s.exec_returned + delay) {}
      ::kill(s.pid, signal);
      const auto signalled = Clock::now();
      back_to_normal(s.pid);
      const double sent = ms(signalled - s.exec_returned);
      earliest = std::min(earliest, sent);
      latest = std::max(latest, sent);
      const Ending end = wait_for_end(s.pid, signalled);
      clean += end.clean ? 1 : 0;
      std::printf("SIG%s %.2f ms after exec: %s, %.0f ms after the signal\n", sigabbrev_np(signal), sent,
                  end.text.c_str(), ms(end.took));
    }
    std::printf("SIG%s %.1f ms after exec: %d of %d ended with exit 0 (sent %.2f to %.2f ms after exec)\n",
                sigabbrev_np(signal), ms(delay), clean, starts, earliest, latest);
    all_clean = all_clean && clean == starts;
  }
  return all_clean;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const bool realtime = !args.empty() && args.front() == "--realtime";
  if (realtime) args.erase(args.begin());
  if (args.empty()) {
    std::fprintf(stderr, "usage: %s [--realtime] <program> [starts per signal] [delay in microseconds]\n", argv[0]);
    return 2;
  }
  const std::string program(args[0]);
  const int starts = args.size() > 1 ? std::atoi(std::string(args[1]).c_str()) : 20;
  const auto delay = std::chrono::microseconds(args.size() > 2 ? std::atol(std::string(args[2]).c_str()) : 1000);
  std::printf("%s\n", realtime ? "each start given a processor at once (real-time class until its signal)"
                               : "each start waiting its turn for a processor, as any program does");
  time_the_block(program, starts, realtime);
  const bool all_clean = signal_early(program, starts, delay, realtime);
  std::printf("(load: %s)\n", load_average().c_str());
  return all_clean ? 0 : 1;
}
