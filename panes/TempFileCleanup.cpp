/*
 * Keeps a fixed table of file names that a handler for SIGTERM, SIGINT and SIGHUP unlinks before
 * the process ends. The constructor claims a free slot, fills it and marks it active; the
 * destructor frees it again. The slot's atomic state is what orders these steps against the
 * handler, so it turns active only after the descriptor and name are complete.
 */
#include "panes/TempFileCleanup.h"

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
  int folderFd = -1;
  char name[NAME_MAX + 1] = {};
};
TSlot slots[kSlots];
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void RemoveTempFilesAndEnd(int signal) {
  const int savedErrno = errno;
  for (TSlot& slot : slots)
    if (slot.state.load() == kActive) ::unlinkat(slot.folderFd, slot.name, 0);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  errno = savedErrno;
  // Held back while this handler runs; delivered with the default action
  // as soon as it returns.
  ::raise(signal);
}

void InstallHandlers() {
  for (const int signal : kSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction handler {};
    handler.sa_handler = RemoveTempFilesAndEnd;
    ::sigemptyset(&handler.sa_mask);
    // Holds back the other handled signals too, so a second one cannot interrupt the removal loop.
    for (const int other : kSignals) ::sigaddset(&handler.sa_mask, other);
    ::sigaction(signal, &handler, nullptr);
  }
}

}  // namespace

TTempFileCleanup::TTempFileCleanup(int folderFd, const char* name) : slot_(-1) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandlers);
  // A longer name leaves slot_ at -1, which the destructor skips; a full table ends the same way.
  if (std::strlen(name) > NAME_MAX) return;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    // The exchange lets one thread win the slot, and kFilling keeps the handler from reading a
    // half-written name.
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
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
