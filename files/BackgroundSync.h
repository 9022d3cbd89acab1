#pragma once
// Makes a file's bytes durable while more of them are still being written.
//
// The sync before a replaced file takes its name waits for the disk to take
// every byte not yet made durable, including what the disk holds in its own
// write cache, and a data sync only ever flushes that cache as a whole. So
// a large file's last sync alone costs about as much as writing it (about
// 35 ms for 60 MB here), after all the work is done. Started every
// kSyncStep bytes on a thread of its own, the data syncs take that cost
// while the caller goes on writing, and the last sync finds only the last
// bytes left. Side by side against the one sync at the end
// (bench/speed_paths.sh sync-thread: a 1,000,000-line list, medians of 3
// sessions of 10 runs): tarvik-convert -o 131.8 ms against 165.6 ms (1.26x),
// Write in the window 97.9 against 120.3 ms (1.23x). Asking the system to
// start writing every 4 MiB (sync_file_range) on top of them gained 1.03x
// to 1.05x, and went.
//
// The syncs only make earlier what the last sync does anyway; what a file
// holds never changes. A sync that fails is not forgotten: a failed data
// sync may have taken the error the last sync would have reported, so
// Finish reports it instead.

#include <atomic>
#include <cstdint>
#include <thread>

namespace tarvik {

class TBackgroundSync {
 public:
  static constexpr std::uint64_t kSyncStep = std::uint64_t{8} << 20;

  explicit TBackgroundSync(int fd) : fd_(fd) {}
  ~TBackgroundSync() { Wait(); }
  TBackgroundSync(const TBackgroundSync&) = delete;
  TBackgroundSync& operator=(const TBackgroundSync&) = delete;

  // total: the bytes written to the file so far. Starts a data sync when
  // kSyncStep bytes have come since the last one began and it has ended.
  void Written(std::uint64_t total);

  // Waits for the sync under way; false when any sync failed (other than
  // with EINVAL, a file that cannot be synced). The file may be closed after.
  bool Finish();

 private:
  void Wait();

  const int fd_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> failed_{false};
  std::uint64_t startedAt_ = 0;  // the bytes written when the last sync began
};

}  // namespace tarvik
