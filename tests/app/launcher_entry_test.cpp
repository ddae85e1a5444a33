// The launcher's first system call after its exec blocks SIGINT and SIGTERM, so a stop signal at
// any later moment waits for the program instead of killing it half-started. Watched with ptrace,
// which stops the launcher at its exec and at its first system call: no timing is involved.
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

namespace {

#if defined(__x86_64__)

TEST(Launcher, its_first_system_call_blocks_sigint_and_sigterm) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::execl(PEMO_LAUNCHER, PEMO_LAUNCHER, nullptr);
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == SIGTRAP) << "not stopped at its exec: " << status;
  ASSERT_EQ(::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr), 0);
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;

  user_regs_struct regs{};
  ASSERT_EQ(::ptrace(PTRACE_GETREGS, pid, nullptr, &regs), 0);
  EXPECT_EQ(regs.orig_rax, static_cast<unsigned long long>(SYS_rt_sigprocmask));
  EXPECT_EQ(regs.rdi, static_cast<unsigned long long>(SIG_BLOCK));
  const long set = ::ptrace(PTRACE_PEEKDATA, pid, regs.rsi, nullptr);
  const std::uint64_t stop_signals = (std::uint64_t{1} << (SIGINT - 1)) | (std::uint64_t{1} << (SIGTERM - 1));
  EXPECT_EQ(static_cast<std::uint64_t>(set) & stop_signals, stop_signals);

  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
}

#endif

}  // namespace
