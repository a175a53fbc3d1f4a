// The sink for big documents: the bytes are handed to a thread of its own
// that writes them into another sink, so that the kernel's copying of one
// piece and the formatting of the next overlap.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gpx/ByteSink.h"

namespace marovel {

// Write() copies into one of a few buffers (or, through Take, swaps a full
// buffer for a free one) and waits only when all of them are still being
// written. Finish() waits for the last piece and answers whether every
// write succeeded; after the first failed write nothing more is written.
class TBackgroundSink final : public IByteSink {
 public:
  explicit TBackgroundSink(IByteSink& target);
  ~TBackgroundSink() override { Finish(); }
  TBackgroundSink(const TBackgroundSink&) = delete;
  TBackgroundSink& operator=(const TBackgroundSink&) = delete;

  bool Write(const char* data, size_t size) override;
  bool Take(std::unique_ptr<char[]>& data, size_t size) override;
  bool Finish();

 private:
  struct TBuffer {
    std::unique_ptr<char[]> Data;
    size_t Size = 0;
  };

  // A buffer that is not being written, or null after a failed write.
  TBuffer* NextFree();
  void Queue(TBuffer* buffer);
  void Run();

  IByteSink& Target_;
  std::array<TBuffer, 3> Buffers_;
  std::vector<TBuffer*> Free_;
  std::deque<TBuffer*> Queued_;
  std::mutex Mutex_;
  std::condition_variable Changed_;
  std::atomic<bool> Failed_{false};
  bool Done_ = false;
  std::thread Thread_;
};

}  // namespace marovel
