#include "cli/StreamConvert.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/LineChunker.h"
#include "convert/ConvertCacheList.h"
#include "panes/MemoryPane.h"

namespace tarvik {

namespace {

// The failed lines of a chunk, held until the chunk's turn to be reported.
// A run of consecutive lines with the same message (a flood of empty lines,
// say) is held once, so the list stays near the size of the chunk's text.
class TFailureList : public TLineFailureListener {
 public:
  void LineFailed(int index, std::string_view message) override {
    if (!runs_.empty()) {
      TRun& last = runs_.back();
      if (last.first + last.count == index && MessageOf(last) == message) {
        ++last.count;
        return;
      }
    }
    runs_.push_back({index, 1, messages_.size(), message.size()});
    messages_.append(message);
  }

  void Clear() {
    runs_.clear();
    messages_.clear();
  }

  // Tells listener of each failed line, its index counted on from base.
  void Report(std::int64_t base, TStreamFailureListener& listener) const {
    for (const TRun& run : runs_)
      for (int i = 0; i < run.count; ++i) listener.LineFailed(base + run.first + i, MessageOf(run));
  }

 private:
  struct TRun {
    int first;
    int count;
    std::size_t at;  // the message in messages_
    std::size_t length;
  };
  std::string_view MessageOf(const TRun& run) const {
    return std::string_view(messages_).substr(run.at, run.length);
  }

  std::vector<TRun> runs_;
  std::string messages_;
};

// What the conversion of one chunk gives, and the input pane it was read
// into: both are used for chunk after chunk, so that their buffers are
// allocated and touched once, not once a chunk.
struct TChunkResult {
  TMemoryPane input;
  TMemoryPane output;
  std::int64_t lines = 0;   // the chunk's input lines
  std::int64_t errors = 0;
  TFailureList failures;
};

// The chunk's lines as the window converts a pane's: into an empty output
// pane. Hands chunk back emptied, with its room, for the next chunk.
void ConvertChunk(std::string& chunk, const TFilterSettings& settings, bool report, TChunkResult& result) {
  TMemoryPane& input = result.input;
  input.TakePaneText(std::move(chunk));
  result.output.EmptyKeepingRoom();
  result.output.Reserve(input.Text().size(), static_cast<std::size_t>(input.LineCount()));
  result.failures.Clear();
  const TConvertCounters counters =
      ConvertCacheList(input, settings, result.output, report ? &result.failures : nullptr);
  result.lines = input.LineCount();
  result.errors = counters.Errors;
  chunk = input.TakeText();
  chunk.clear();
}

std::int32_t Saturated(std::int64_t n) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(n < kMax ? n : kMax);
}

// Passes the chunks' results on in input order and sums their figures.
class TOrderedOutput {
 public:
  TOrderedOutput(TByteSink& sink, TStreamFailureListener* listener) : sink_(sink), listener_(listener) {}

  void Deliver(const TChunkResult& chunk) {
    if (listener_) chunk.failures.Report(lines_, *listener_);
    sink_.Write(chunk.output.Text());
    lines_ += chunk.lines;
    records_ += chunk.output.LineCount();
    size_ += static_cast<std::int64_t>(chunk.output.Text().size());
    errors_ += chunk.errors;
  }

  TConvertCounters Counters() const {
    TConvertCounters counters;
    counters.Records = Saturated(records_);
    counters.Size = Saturated(size_);
    counters.Errors = Saturated(errors_);
    return counters;
  }

 private:
  TByteSink& sink_;
  TStreamFailureListener* listener_;
  std::int64_t lines_ = 0;
  std::int64_t records_ = 0;
  std::int64_t size_ = 0;
  std::int64_t errors_ = 0;
};

void ConvertOnThisThread(TLineChunker& chunker, const TFilterSettings& settings, bool report,
                         TOrderedOutput& output) {
  std::string chunk;
  TChunkResult result;
  while (chunker.Next(chunk)) {
    ConvertChunk(chunk, settings, report, result);
    output.Deliver(result);
  }
}

// One thread reads chunks, workers convert them, the caller's thread passes
// them on in order. The chunks in flight sit in a ring of slots: slot
// s % size holds chunk s from its reading until it has been passed on, so
// the chunks written < converted (next to take) <= read stay in order and
// at most the ring's size is held.
class TParallelConversion {
 public:
  TParallelConversion(TLineChunker& chunker, const TFilterSettings& settings, bool report, int workers)
      : chunker_(chunker), settings_(settings), report_(report),
        slots_(2 * static_cast<std::size_t>(workers) + 2), workers_(workers) {}

  void Run(TOrderedOutput& output) {
    std::vector<std::thread> threads;
    threads.emplace_back(&TParallelConversion::ReadChunks, this);
    for (int i = 0; i < workers_; ++i) threads.emplace_back(&TParallelConversion::ConvertChunks, this);
    WriteChunks(output);
    for (std::thread& t : threads) t.join();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  struct TSlot {
    std::string input;
    TChunkResult result;
    bool converted = false;
  };

  TSlot& SlotOf(std::uint64_t chunk) { return slots_[chunk % slots_.size()]; }

  void Fail(std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_) failure_ = failure;
    slotFreed_.notify_all();
    chunkRead_.notify_all();
    chunkConverted_.notify_all();
  }

  void ReadChunks() {
    try {
      for (;;) {
        std::unique_lock<std::mutex> lock(mutex_);
        slotFreed_.wait(lock, [&] { return failure_ || read_ - written_ < slots_.size(); });
        if (failure_) return;
        TSlot& slot = SlotOf(read_);  // free: no other thread touches it until it is counted read
        lock.unlock();
        const bool more = chunker_.Next(slot.input);
        lock.lock();
        if (!more) {
          inputEnded_ = true;
          chunkRead_.notify_all();
          chunkConverted_.notify_all();
          return;
        }
        slot.converted = false;
        ++read_;
        lock.unlock();  // each notice after the lock is let go: the thread woken need not wait for it
        chunkRead_.notify_one();
      }
    } catch (...) {
      Fail(std::current_exception());
    }
  }

  void ConvertChunks() {
    try {
      for (;;) {
        std::unique_lock<std::mutex> lock(mutex_);
        chunkRead_.wait(lock, [&] { return failure_ || converting_ < read_ || inputEnded_; });
        if (failure_ || converting_ == read_) return;  // the input has ended and every chunk is taken
        TSlot& slot = SlotOf(converting_++);
        lock.unlock();
        ConvertChunk(slot.input, settings_, report_, slot.result);
        lock.lock();
        slot.converted = true;
        lock.unlock();
        chunkConverted_.notify_one();  // there is one writer
      }
    } catch (...) {
      Fail(std::current_exception());
    }
  }

  void WriteChunks(TOrderedOutput& output) {
    try {
      for (;;) {
        std::unique_lock<std::mutex> lock(mutex_);
        chunkConverted_.wait(lock, [&] {
          return failure_ || (written_ < read_ && SlotOf(written_).converted) || (inputEnded_ && written_ == read_);
        });
        if (failure_ || written_ == read_) return;
        TSlot& slot = SlotOf(written_);
        lock.unlock();
        output.Deliver(slot.result);
        lock.lock();
        slot.converted = false;
        ++written_;
        lock.unlock();
        slotFreed_.notify_one();  // there is one reader
      }
    } catch (...) {
      Fail(std::current_exception());
    }
  }

  TLineChunker& chunker_;
  const TFilterSettings& settings_;
  const bool report_;
  std::vector<TSlot> slots_;
  const int workers_;

  // Each thread waits on what it waits for, so that a change wakes only a
  // thread it concerns.
  std::mutex mutex_;
  std::condition_variable slotFreed_;       // the reader: a slot to read into
  std::condition_variable chunkRead_;       // the workers: a chunk to convert, or the end
  std::condition_variable chunkConverted_;  // the writer: the next chunk converted, or the end
  std::uint64_t read_ = 0;        // chunks read
  std::uint64_t converting_ = 0;  // chunks taken by a worker
  std::uint64_t written_ = 0;     // chunks passed on
  bool inputEnded_ = false;
  std::exception_ptr failure_;
};

}  // namespace

TConvertCounters ConvertStream(TByteSource& source, const TFilterSettings& settings, TByteSink& sink,
                               TStreamFailureListener* listener, const TStreamOptions& options) {
  TLineChunker chunker(source, options.ChunkBytes);
  TOrderedOutput output(sink, listener);
  if (options.Workers <= 1)
    ConvertOnThisThread(chunker, settings, listener != nullptr, output);
  else
    TParallelConversion(chunker, settings, listener != nullptr, options.Workers).Run(output);
  sink.Commit();
  return output.Counters();
}

}  // namespace tarvik
