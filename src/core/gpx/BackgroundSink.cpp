/*
 * Moves bytes from a producer to one writer thread through three recycled buffers. A buffer goes
 * from the free list to the producer, then through the queue to the writer and back, so whoever
 * has taken it off a list uses it without the lock. One condition variable serves both directions.
 * Write and Take belong before Finish, which joins the thread that empties the queue.
 */
#include "gpx/BackgroundSink.h"

#include <algorithm>
#include <cstring>

namespace marovel {

TBackgroundSink::TBackgroundSink(IByteSink& target) : Target_(target) {
  for (auto& buffer : Buffers_) {
    buffer.Data.reset(new char[kSinkBufferSize]);
    Free_.push_back(&buffer);
  }
  Thread_ = std::thread([this] { Run(); });
}

bool TBackgroundSink::Write(const char* data, size_t size) {
  while (size > 0) {
    TBuffer* buffer = NextFree();
    if (!buffer) return false;
    buffer->Size = std::min(size, kSinkBufferSize);
    std::memcpy(buffer->Data.get(), data, buffer->Size);
    data += buffer->Size;
    size -= buffer->Size;
    Queue(buffer);
  }
  return true;
}

bool TBackgroundSink::Take(std::unique_ptr<char[]>& data, size_t size) {
  TBuffer* buffer = NextFree();
  if (!buffer) return false;
  buffer->Data.swap(data);
  buffer->Size = size;
  Queue(buffer);
  return true;
}

bool TBackgroundSink::Finish() {
  if (Thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(Mutex_);
      Done_ = true;
    }
    Changed_.notify_all();
    Thread_.join();
  }
  return !Failed_;
}

TBackgroundSink::TBuffer* TBackgroundSink::NextFree() {
  std::unique_lock<std::mutex> lock(Mutex_);
  Changed_.wait(lock, [this] { return !Free_.empty() || Failed_; });
  if (Failed_) return nullptr;
  TBuffer* buffer = Free_.back();
  Free_.pop_back();
  return buffer;
}

void TBackgroundSink::Queue(TBuffer* buffer) {
  std::lock_guard<std::mutex> lock(Mutex_);
  Queued_.push_back(buffer);
  Changed_.notify_all();
}

void TBackgroundSink::Run() {
  std::unique_lock<std::mutex> lock(Mutex_);
  for (;;) {
    Changed_.wait(lock, [this] { return !Queued_.empty() || Done_; });
    // Done_ ends the loop only when the queue is empty, so pieces queued before Finish are still
    // handled.
    if (Queued_.empty()) return;
    TBuffer* buffer = Queued_.front();
    Queued_.pop_front();
    lock.unlock();
    // Written without the lock, so the producer can fill another buffer meanwhile.
    const bool ok = !Failed_ && Target_.Write(buffer->Data.get(), buffer->Size);
    lock.lock();
    if (!ok) Failed_ = true;
    Free_.push_back(buffer);
    Changed_.notify_all();
  }
}

}  // namespace marovel
