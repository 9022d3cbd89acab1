#include "stream/StreamConvert.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "convert/ConvertCacheList.h"
#include "convert/ConvertLines.h"
#include "stream/ChunkLines.h"
#include "stream/LineChunker.h"
#include "stream/LineRuns.h"

namespace tarvik {

namespace {

// The kept lines of a chunk, held until the chunk's turn to be passed on.
class TKeptList {
 public:
  void Add(std::int64_t index, std::string_view type, TGpxLineKind kind, std::string_view poiLine) {
    entries_.push_back({index, kind, bytes_.size(), type.size(), poiLine.size()});
    bytes_.append(type);
    bytes_.append(poiLine);
  }

  void Clear() {
    entries_.clear();
    bytes_.clear();
  }

  // Tells listener of each kept line, its index counted on from base.
  void Tell(std::int64_t base, TLineListener& listener) const {
    const std::string_view bytes(bytes_);
    for (const TEntry& e : entries_)
      listener.LineKept(base + e.index, bytes.substr(e.at, e.typeLength), e.kind,
                        bytes.substr(e.at + e.typeLength, e.lineLength));
  }

 private:
  struct TEntry {
    std::int64_t index;
    TGpxLineKind kind;
    std::size_t at;  // the type, then the POI line, in bytes_
    std::size_t typeLength;
    std::size_t lineLength;
  };
  std::vector<TEntry> entries_;
  std::string bytes_;
};

// The lines a listener asks for, gathered as a conversion tells them, to be
// told on later: the failed and the filtered lines as runs, the kept lines
// one by one. Lines count from 0 up to the largest int (a chunk's, a pane's).
class TGatheredLines : public TLineListener {
 public:
  explicit TGatheredLines(TLineReports reports) : reports_(reports) {}

  TLineReports Reports() const override { return reports_; }
  void LinesFailed(std::int64_t first, std::int64_t count, std::string_view message) override {
    failed_.Add(static_cast<int>(first), static_cast<int>(count), message);
  }
  void LinesFiltered(std::int64_t first, std::int64_t count, TFilterRule rule, std::string_view type) override {
    filtered_.Add(static_cast<int>(first), static_cast<int>(count), type, static_cast<std::uint8_t>(rule));
  }
  void LineKept(std::int64_t index, std::string_view type, TGpxLineKind kind, std::string_view poiLine) override {
    kept_.Add(index, type, kind, poiLine);
  }

  void Clear() {
    failed_.Clear();
    filtered_.Clear();
    kept_.Clear();
  }

  // Tells listener of every line gathered, its index counted on from base.
  void Tell(std::int64_t base, TLineListener& listener) const {
    failed_.TellFailed(base, listener);
    filtered_.TellFiltered(base, listener);
    kept_.Tell(base, listener);
  }

 private:
  TLineReports reports_;
  TLineRuns failed_;
  TLineRuns filtered_;  // tagged with their rule
  TKeptList kept_;
};

// What the conversion of one chunk gives, and the chunk's lines: both are
// used for chunk after chunk, so that their buffers are allocated and
// touched once, not once a chunk.
struct TChunkResult {
  TChunkLines input;
  TPoiBlock output;
  std::int64_t lines = 0;  // the chunk's input lines
  std::int64_t errors = 0;
  TLeftOutCounts leftOut;
  TGatheredLines told;  // for the listener, when there is one

  explicit TChunkResult(TLineReports reports) : told(reports) {}
};

// The chunk's lines as the window converts a pane's into an empty output
// pane (ConvertCacheList): the same loop, over the chunk's own types.
// Hands chunk back emptied, with its room, for the next chunk. Side by side
// against memory panes on both sides (bench/speed_paths.sh chunk-lines: a
// 1,000,000-line list, medians of 3 sessions of 10 runs): tarvik-convert
// 50.9 ms against 60.4 ms (1.19x), with -j 1 235.7 against 270.0 ms (1.15x);
// the window's Convert 201.0 against 206.1 ms (1.03x).
void ConvertChunk(std::string& chunk, const TFilterSettings& settings, bool listened, TChunkResult& result) {
  result.input.Take(chunk);
  result.output.Clear(result.input.Text().size());
  result.told.Clear();
  TConversionRun run(settings);
  result.lines = result.input.LineCount();
  result.errors =
      ConvertLines(result.input, 0, result.input.LineCount(), run, result.output, listened ? &result.told : nullptr);
  result.leftOut = run.LeftOut();
  result.input.GiveBack(chunk);
}

// Passes the chunks' results on in input order and sums their figures.
class TOrderedOutput {
 public:
  TOrderedOutput(TByteSink& sink, TLineListener* listener) : sink_(sink), listener_(listener) {}

  bool Listened() const { return listener_ != nullptr; }
  TLineReports Reports() const { return listener_ ? listener_->Reports() : TLineReports{}; }

  void Deliver(const TChunkResult& chunk) {
    if (listener_) chunk.told.Tell(lines_, *listener_);
    sink_.Write(chunk.output.Text());
    lines_ += chunk.lines;
    records_ += chunk.output.LineCount();
    size_ += static_cast<std::int64_t>(chunk.output.Text().size());
    errors_ += chunk.errors;
    leftOut_ += chunk.leftOut;
  }

  const TLeftOutCounts& LeftOut() const { return leftOut_; }

  TConvertCounters Counters() const {
    TConvertCounters counters;
    counters.Records = SaturatedCounter(records_);
    counters.Size = SaturatedCounter(size_);
    counters.Errors = SaturatedCounter(errors_);
    return counters;
  }

 private:
  TByteSink& sink_;
  TLineListener* listener_;
  std::int64_t lines_ = 0;
  std::int64_t records_ = 0;
  std::int64_t size_ = 0;
  std::int64_t errors_ = 0;
  TLeftOutCounts leftOut_;
};

void ConvertOnThisThread(TLineChunker& chunker, const TFilterSettings& settings, TOrderedOutput& output) {
  std::string chunk;
  TChunkResult result(output.Reports());
  while (chunker.Next(chunk)) {
    ConvertChunk(chunk, settings, output.Listened(), result);
    output.Deliver(result);
  }
}

// Each worker reads a chunk, converts it and passes it on, in turns: the
// reading and the passing on are done by one worker at a time, the
// converting by all at once. A chunk stays on the core that read it, and no
// thread waits for another to hand it work.
//
// The chunks in flight sit in a ring of slots: slot s % size holds chunk s
// from its reading until it has been passed on, so at most the ring's size is
// held. A chunk is passed on by the worker that converted it when every chunk
// before it has been; else it waits in its slot, and the worker that passes
// on the chunk before it passes it on too. Whoever passes on chunk k looks at
// chunk k + 1 under the lock after it, and the worker of chunk k + 1 looks at
// who passes on under the same lock after converting it, so one of the two
// always passes it on.
class TParallelConversion {
 public:
  TParallelConversion(TLineChunker& chunker, const TFilterSettings& settings, bool listened, TLineReports reports,
                      int workers)
      : chunker_(chunker),
        settings_(settings),
        listened_(listened),
        slots_(2 * static_cast<std::size_t>(workers) + 2, TSlot(reports)),
        workers_(workers) {}

  void Run(TOrderedOutput& output) {
    std::vector<std::thread> threads;
    try {
      for (int i = 1; i < workers_; ++i) threads.emplace_back(&TParallelConversion::Work, this, std::ref(output));
    } catch (...) {
      Fail(std::current_exception());
    }
    Work(output);  // the caller's thread is a worker too
    for (std::thread& t : threads) t.join();
    if (failure_) std::rethrow_exception(failure_);
    if (readFailure_) std::rethrow_exception(readFailure_);
  }

 private:
  struct TSlot {
    explicit TSlot(TLineReports reports) : result(reports) {}
    std::string input;
    TChunkResult result;
    bool converted = false;  // and not yet passed on
  };

  TSlot& SlotOf(std::uint64_t chunk) { return slots_[chunk % slots_.size()]; }

  void Fail(std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_) failure_ = std::move(failure);
    changed_.notify_all();
  }

  void Work(TOrderedOutput& output) {
    try {
      for (;;) {
        // Read the next chunk into its slot, once that slot is free and no
        // other worker reads.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return failure_ || inputEnded_ || (!reading_ && read_ - written_ < slots_.size()); });
        if (failure_ || inputEnded_) return;
        reading_ = true;
        const std::uint64_t chunk = read_;
        TSlot& slot = SlotOf(chunk);
        lock.unlock();
        bool more;
        try {
          more = chunker_.Next(slot.input);
        } catch (...) {
          // A read that fails ends the input where it stands: the chunks read
          // before it are still converted and passed on, in order, as on one
          // thread, and then the failure is raised (a standard output gets
          // the same lines, whichever worker is quicker).
          lock.lock();
          reading_ = false;
          readFailure_ = std::current_exception();
          inputEnded_ = true;
          lock.unlock();
          changed_.notify_all();
          return;
        }
        lock.lock();
        reading_ = false;
        if (!more) {
          inputEnded_ = true;
          lock.unlock();
          changed_.notify_all();
          return;
        }
        ++read_;
        lock.unlock();
        changed_.notify_all();  // another worker may read now

        ConvertChunk(slot.input, settings_, listened_, slot.result);

        lock.lock();
        slot.converted = true;
        if (passing_ || written_ != chunk) continue;  // passed on by the worker of a chunk before it
        passing_ = true;
        // Pass on this chunk and every converted one after it.
        while (!failure_ && written_ < read_ && SlotOf(written_).converted) {
          TSlot& next = SlotOf(written_);
          lock.unlock();
          output.Deliver(next.result);
          lock.lock();
          next.converted = false;
          ++written_;
        }
        passing_ = false;
        lock.unlock();
        changed_.notify_all();  // slots are free
      }
    } catch (...) {
      Fail(std::current_exception());
    }
  }

  TLineChunker& chunker_;
  const TFilterSettings& settings_;
  const bool listened_;
  std::vector<TSlot> slots_;
  const int workers_;

  std::mutex mutex_;
  std::condition_variable changed_;  // a slot freed, the reading free, the input ended, a failure
  std::uint64_t read_ = 0;           // chunks read
  std::uint64_t written_ = 0;        // chunks passed on
  bool reading_ = false;             // a worker reads a chunk
  bool passing_ = false;             // a worker passes chunks on
  bool inputEnded_ = false;
  std::exception_ptr failure_;      // of a conversion or the output: ends everything at once
  std::exception_ptr readFailure_;  // of the input: raised once the chunks before it are out
};

// Chunks held in memory, handed out in order as a byte source, each one
// freed once it has been read: the input of a second pass, whose memory
// then falls as the pass goes on.
class THeldChunks : public TByteSource {
 public:
  explicit THeldChunks(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}

  std::size_t ReadSome(char* buffer, std::size_t size) override {
    while (next_ < chunks_.size() && at_ == chunks_[next_].size()) {
      std::string().swap(chunks_[next_++]);
      at_ = 0;
    }
    if (next_ == chunks_.size()) return 0;
    const std::size_t n = std::min(size, chunks_[next_].size() - at_);
    std::memcpy(buffer, chunks_[next_].data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::vector<std::string> chunks_;
  std::size_t next_ = 0;  // the chunk being read
  std::size_t at_ = 0;    // in it
};

// A text handed out in parts on one thread (the feeding one) as a byte
// source read on another: each part is read from where its owner holds it
// while the feeding thread waits for it to be used up, so the text is never
// copied whole. The reading ends once the feeding has; the feeding stops
// waiting once the reading has stopped (ended or failed).
class TFedSource : public TByteSource {
 public:
  // On the feeding thread: waits until part has been read, or the reading
  // has stopped.
  void Feed(std::string_view part) {
    std::unique_lock<std::mutex> lock(mutex_);
    part_ = part;
    at_ = 0;
    lock.unlock();
    changed_.notify_all();
    lock.lock();
    changed_.wait(lock, [&] { return at_ == part_.size() || stopped_; });
    part_ = {};
    at_ = 0;
  }
  // On the feeding thread: no part follows.
  void End() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
    }
    changed_.notify_all();
  }
  // On the reading thread: nothing more is read.
  void StopReading() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

  std::size_t ReadSome(char* buffer, std::size_t size) override {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return at_ < part_.size() || ended_; });
    if (at_ == part_.size()) return 0;
    const std::size_t n = std::min(size, part_.size() - at_);
    std::memcpy(buffer, part_.data() + at_, n);
    at_ += n;
    const bool usedUp = at_ == part_.size();
    lock.unlock();
    if (usedUp) changed_.notify_all();
    return n;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;  // a part fed or used up, the feeding ended, the reading stopped
  std::string_view part_;
  std::size_t at_ = 0;
  bool ended_ = false;
  bool stopped_ = false;
};

// A sink that gathers the bytes in a string.
class TStringSink : public TByteSink {
 public:
  explicit TStringSink(std::string& text) : text_(text) {}
  void Write(std::string_view bytes) override { text_.append(bytes); }
  void Commit() override {}

 private:
  std::string& text_;
};

}  // namespace

int DefaultWorkers() {
  cpu_set_t cores;
  if (::sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  const int n = CPU_COUNT(&cores);
  return n < 1 ? 1 : n < kMostWorkers ? n : kMostWorkers;
}

TConvertCounters ConvertStream(TByteSource& source, const TFilterSettings& settings, TByteSink& sink,
                               TLineListener* listener, const TStreamOptions& options, TLeftOutCounts* leftOut) {
  if (settings.KeepWaypoints && !settings.LeftOutCaches) {
    // The caches left out must be known before their waypoints, which a
    // pocket query's zip gives first: a first pass over the whole input,
    // held as the chunks it is cut into, which the conversion then reads
    // again (each chunk's lines as read, so they are cut the same way).
    TLineChunker chunker(source, options.ChunkBytes);
    std::vector<std::string> chunks;
    std::unordered_set<std::string> codes;
    TChunkLines lines;
    for (std::string chunk; chunker.Next(chunk);) {
      lines.Take(chunk);
      AddLeftOutCacheCodesOf(lines, 0, lines.LineCount(), settings, codes);
      chunks.push_back(lines.TakeText());
    }
    TFilterSettings withCodes = settings;
    withCodes.LeftOutCaches = &codes;
    THeldChunks held(std::move(chunks));
    return ConvertStream(held, withCodes, sink, listener, options, leftOut);
  }
  TLineChunker chunker(source, options.ChunkBytes);
  TOrderedOutput output(sink, listener);
  if (options.Workers <= 1)
    ConvertOnThisThread(chunker, settings, output);
  else
    TParallelConversion(chunker, settings, output.Listened(), output.Reports(), options.Workers).Run(output);
  sink.Commit();
  if (leftOut) *leftOut = output.LeftOut();
  return output.Counters();
}

TConvertCounters ConvertPanes(const TTextPane& input, const TFilterSettings& settings, TTextPane& output,
                              TLineListener* listener, const TStreamOptions& options, TLeftOutCounts* leftOut) {
  // What the listener asks for waits here until the lines are in output.
  TGatheredLines told(listener ? listener->Reports() : TLineReports{});
  TLeftOutCounts leftOutHere;
  TConvertCounters counters;
  // A POI line takes about 60 bytes (two coordinates and a comment of up to
  // 40 characters): room for 64 a line spares the copies of a growing string
  // without a pass over the input's text; the room not used is never touched.
  std::string poiLines;
  poiLines.reserve(static_cast<std::size_t>(input.LineCount()) * 64);
  {
    // The input's text as the pane hands it out, read where the pane holds
    // it (TFedSource): it has CR LF breaks only and no NUL, so the chunks
    // give the pane's own lines, each read to LineReadLimit as the pane's
    // reading gives it. This thread feeds it while the conversion runs on
    // others; nothing else touches the pane meanwhile.
    TFedSource source;
    TStringSink sink(poiLines);
    std::exception_ptr failure;
    std::thread conversion([&] {
      try {
        counters = ConvertStream(source, settings, sink, listener ? &told : nullptr, options, &leftOutHere);
      } catch (...) {
        failure = std::current_exception();
      }
      source.StopReading();
    });
    try {
      input.WritePaneText([&source](std::string_view part) {
        if (!part.empty()) source.Feed(part);
      });
    } catch (...) {
      source.End();
      conversion.join();
      throw;
    }
    source.End();
    conversion.join();
    if (failure) std::rethrow_exception(failure);
  }
  // Every POI line ends with CR LF. The block without the last one, appended
  // as one line, is the lines appended one by one: they go after a text that
  // is empty or ends with CR LF, each with its CR LF; after a last line
  // without one, CR LF first, then the lines without the last CR LF. The
  // pane refuses the block exactly when one of the lines would not fit.
  if (!poiLines.empty() && !output.AppendLine(std::string_view(poiLines).substr(0, poiLines.size() - 2))) {
    // No room for all of them: line by line, as ConvertCacheList goes, each
    // line that does not fit counting as a failed one.
    std::string().swap(poiLines);
    return ConvertCacheList(input, settings, output, listener, leftOut);
  }
  std::string().swap(poiLines);
  if (listener) told.Tell(0, *listener);
  if (leftOut) *leftOut += leftOutHere;
  counters.Records = output.LineCount();
  counters.Size = SaturatedCounter(output.PaneTextLength());
  return counters;
}

}  // namespace tarvik
