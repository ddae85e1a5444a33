// The program's launcher: a small executable that needs nothing but the C library, linked in
// statically, so no loader runs before its first instruction, and those first instructions block
// the stop signals (pending until the program's watcher reads them). It then becomes the program,
// libexec/pemo-desk-buddy beside it, with the same arguments: a Ctrl+C or a termination request
// that comes while the program's many libraries load waits for the program instead of killing it
// half-made or being lost. It also chooses how the pages are drawn on a machine without a GPU,
// while nothing else runs in the process yet to read the environment it changes.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gtk/software_rendering.hpp"
#include "platform/stop_signal_mask.hpp"
#include "shell/startup.hpp"

// The entry point, ahead of the C library's own (_start), which the link names where it has this
// form: its first instructions block SIGINT and SIGTERM, so a stop signal that comes while the C
// library sets itself up (a few system calls, slow on a busy machine) waits like one that comes
// later. It leaves every register _start reads as the kernel gave it: the stack, and %rdx (zero).
#if defined(__x86_64__)
#define PEMO_LAUNCHER_TEXT(x) PEMO_LAUNCHER_TEXT_(x)
#define PEMO_LAUNCHER_TEXT_(x) #x
extern "C" [[gnu::used]] const std::uint64_t pemo_launcher_stop_mask =
    (std::uint64_t{1} << (SIGINT - 1)) | (std::uint64_t{1} << (SIGTERM - 1));
__asm__(
    ".pushsection .text\n"
    ".globl pemo_launcher_entry\n"
    ".type pemo_launcher_entry, @function\n"
    "pemo_launcher_entry:\n"
    "  mov $" PEMO_LAUNCHER_TEXT(__NR_rt_sigprocmask) ", %eax\n"
    "  mov $" PEMO_LAUNCHER_TEXT(SIG_BLOCK) ", %edi\n"
    "  lea pemo_launcher_stop_mask(%rip), %rsi\n"
    "  xor %edx, %edx\n"
    "  mov $8, %r10d\n"  // the kernel's signal set: 64 signals
    "  syscall\n"
    "  xor %edx, %edx\n"
    "  jmp _start\n"
    ".popsection\n");
#endif

namespace {

[[noreturn]] void cannot_start(const char* program, int error) {
  std::fprintf(stderr, "%.*s: cannot start %s: %s\n", static_cast<int>(pemo::shell::kStartupFailureMessage.size()),
               pemo::shell::kStartupFailureMessage.data(), program, std::strerror(error));
  std::exit(pemo::shell::kStartupFailureExit);
}

}  // namespace

int main(int /*argc*/, char** argv) {
  // Blocked at the entry already where it has the form above; the signals' actions are reset here.
  pemo::platform::block_stop_signals();
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) cannot_start("/proc/self/exe", errno);
  path[length] = '\0';
  char* slash = std::strrchr(path, '/');
  const char* name = slash + 1;
  char program[PATH_MAX];
  const int written =
      std::snprintf(program, sizeof program, "%.*s/libexec/%s", static_cast<int>(slash - path), path, name);
  if (written < 0 || written >= static_cast<int>(sizeof program)) cannot_start(path, ENAMETOOLONG);
  pemo::platform::gtk::prefer_cpu_rendering_without_gpu();
  ::execv(program, argv);
  cannot_start(program, errno);
}
