#include "files/BackgroundSync.h"

#include <unistd.h>

#include <cerrno>

namespace tarvik {

void TBackgroundSync::Written(std::uint64_t total) {
  if (total - startedAt_ < kSyncStep || running_.load(std::memory_order_acquire)) return;
  Wait();
  startedAt_ = total;
  running_.store(true, std::memory_order_relaxed);
  try {
    thread_ = std::thread([this] {
      if (::fdatasync(fd_) != 0 && errno != EINVAL) failed_.store(true, std::memory_order_relaxed);
      running_.store(false, std::memory_order_release);
    });
  } catch (...) {
    // No thread to be had: the last sync does all of it, as without this.
    running_.store(false, std::memory_order_relaxed);
  }
}

void TBackgroundSync::Wait() {
  if (thread_.joinable()) thread_.join();
}

bool TBackgroundSync::Finish() {
  Wait();
  return !failed_.load(std::memory_order_relaxed);
}

}  // namespace tarvik
