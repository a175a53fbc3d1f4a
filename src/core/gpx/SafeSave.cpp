#include "gpx/SafeSave.h"

#include <cstdint>
#include <string>

#include "platform/FileIo.h"
#include "platform/SafeSaveFile.h"
#include "platform/SystemError.h"

namespace marovel {
namespace {

// Bytes into an open file. Asks the system to start putting what has been
// written on the disk, a few megabytes at a time, so that the final flush
// has little left to wait for.
class TFileSink final : public IByteSink {
 public:
  explicit TFileSink(int fd) : Fd_(fd) {}
  bool Write(const char* data, size_t size) override {
    if (!WriteAll(Fd_, data, size)) {
      // The write may run on a thread of its own, whose error is its own.
      Error_ = LastSystemError();
      return false;
    }
    StartWriteBack(size);
    return true;
  }
  // The system's error of the write that failed, 0 before one did.
  int Error() const { return Error_; }

 private:
  // Only a hint: the flush checks everything.
  void StartWriteBack(size_t written) {
    Written_ += written;
    if (Written_ - Started_ < kWriteBackStep) return;
    HintWriteBack(Fd_, Started_, Written_ - Started_);
    Started_ = Written_;
  }
  static constexpr uint64_t kWriteBackStep = 8 << 20;

  int Fd_;
  int Error_ = 0;
  uint64_t Written_ = 0;
  uint64_t Started_ = 0;
};

}  // namespace

bool SaveFileSafely(const std::string& fileName, const std::function<bool(IByteSink&)>& write,
                    int* error) {
  // The error is taken before the new file is removed, which may change it.
  const auto failed = [error](int code) {
    if (error != nullptr) *error = code;
    return false;
  };
  TSafeSaveFile file;
  ClearSystemError();
  if (!file.Create(fileName)) return failed(LastSystemError());
  TFileSink sink(file.Fd());
  if (!write(sink)) return failed(sink.Error());
  ClearSystemError();
  if (!file.Commit()) return failed(LastSystemError());
  return true;
}

void AllowUnnamedSaveFiles(bool allowed) {
  TSafeSaveFile::AllowUnnamed(allowed);
}

}  // namespace marovel
