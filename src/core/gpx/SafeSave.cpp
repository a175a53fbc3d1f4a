#include "gpx/SafeSave.h"

#include <cstdint>
#include <string>

#include "platform/FileIo.h"
#include "platform/SafeSaveFile.h"

namespace marovel {
namespace {

// Bytes into an open file. Asks the system to start putting what has been
// written on the disk, a few megabytes at a time, so that the final flush
// has little left to wait for.
class TFileSink final : public IByteSink {
 public:
  explicit TFileSink(int fd) : Fd_(fd) {}
  bool Write(const char* data, size_t size) override {
    if (!WriteAll(Fd_, data, size)) return false;
    StartWriteBack(size);
    return true;
  }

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
  uint64_t Written_ = 0;
  uint64_t Started_ = 0;
};

}  // namespace

bool SaveFileSafely(const std::string& fileName, const std::function<bool(IByteSink&)>& write) {
  TSafeSaveFile file;
  if (!file.Create(fileName)) return false;
  TFileSink sink(file.Fd());
  if (!write(sink)) return false;
  return file.Commit();
}

void AllowUnnamedSaveFiles(bool allowed) {
  TSafeSaveFile::AllowUnnamed(allowed);
}

}  // namespace marovel
