#include "files/TempFileCleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace tarvik {

namespace {

constexpr int kSlots = 8;
enum : int { kFree = 0, kFilling = 1, kActive = 2 };

// Read by the signal handler: only lock-free atomics and plain data that is
// complete before its slot turns active.
struct TSlot {
  std::atomic<int> state{kFree};
  pid_t owner = 0;  // the process that registered the file
  int folderFd = -1;
  char name[NAME_MAX + 1] = {};
};
TSlot slots[kSlots];
static_assert(std::atomic<int>::is_always_lock_free);

// The signals whose default action ends the process, SIGKILL and SIGSTOP
// aside; the real-time ones are added at run time (SIGRTMIN is not a
// constant: the C library keeps the first few for itself).
constexpr int kEndingSignals[] = {
    SIGHUP,
    SIGINT,
    SIGTERM,
    SIGUSR1,
    SIGUSR2,
    SIGALRM,
    SIGVTALRM,
    SIGPROF,
    SIGPIPE,
    SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
    // These dump core by default.
    SIGQUIT,
    SIGXCPU,
    SIGXFSZ,
    SIGABRT,
    SIGSEGV,
    SIGBUS,
    SIGFPE,
    SIGILL,
    SIGTRAP,
    SIGSYS,
};

extern "C" void RemoveTempFilesAndEnd(int signal) {
  const int savedErrno = errno;
  const pid_t self = ::getpid();
  for (TSlot& slot : slots)
    if (slot.state.load() == kActive && slot.owner == self) ::unlinkat(slot.folderFd, slot.name, 0);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  errno = savedErrno;
  // Held back while this handler runs; delivered with the default action
  // as soon as it returns (a fault too: the signal comes before the faulting
  // instruction would run again).
  ::raise(signal);
}

void InstallHandlers() {
  sigset_t all;
  ::sigemptyset(&all);
  int signals[sizeof kEndingSignals / sizeof kEndingSignals[0] + 64];
  int count = 0;
  for (const int signal : kEndingSignals) signals[count++] = signal;
  for (int signal = SIGRTMIN; signal <= SIGRTMAX && count < static_cast<int>(sizeof signals / sizeof signals[0]);
       ++signal)
    signals[count++] = signal;
  for (int i = 0; i < count; ++i) ::sigaddset(&all, signals[i]);

  for (int i = 0; i < count; ++i) {
    struct sigaction current {};
    if (::sigaction(signals[i], nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction handler {};
    handler.sa_handler = RemoveTempFilesAndEnd;
    // A second ending signal waits until the first has removed the files.
    handler.sa_mask = all;
    ::sigaction(signals[i], &handler, nullptr);
  }
}

}  // namespace

TTempFileCleanup::TTempFileCleanup(int folderFd, const char* name) : slot_(-1) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandlers);
  if (std::strlen(name) > NAME_MAX) return;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    slots[i].owner = ::getpid();
    slots[i].folderFd = folderFd;
    std::strcpy(slots[i].name, name);
    slots[i].state.store(kActive);
    slot_ = i;
    return;
  }
}

TTempFileCleanup::~TTempFileCleanup() {
  if (slot_ >= 0) slots[slot_].state.store(kFree);
}

}  // namespace tarvik
