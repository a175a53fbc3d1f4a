/*
 * Turns the GPX lists into a stream or a file. Both ways wrap their target in a sink and end in
 * the same sink-based WriteGpxDocument. The file functions share WriteGpxFileWithError, which
 * answers standard exceptions with false and hands out a system error number; WriteGpxFile drops
 * that number, SaveGpxFile shows its text.
 */
#include "gpx/GpxWriter.h"

#include <exception>
#include <new>

#include "gpx/BackgroundSink.h"
#include "gpx/GpxDocument.h"
#include "gpx/SafeSave.h"
#include "gpx/StreamSink.h"
#include "platform/SystemError.h"

namespace marovel {

bool WriteGpxDocument(const TGpxLists& lists, const TDateTimeZ& now, std::ostream& out) {
  if (!out) return false;
  TStreamSink sink(out);
  const bool written = WriteGpxDocument(lists, now, sink);
  // Bytes may still sit in the stream's buffer, so a failed write can show only after the flush;
  // hence out is tested again below.
  out.flush();
  return written && static_cast<bool>(out);
}

namespace {

bool WriteGpxFileWithError(const std::string& fileName, const TGpxLists& lists,
                           const TDateTimeZ& now, IWorkFeedback& feedback, int& error) {
  TBusyScope busy(feedback, TWorkKind::Build, lists.NodeCount());
  error = 0;
  try {
    return SaveFileSafely(
        fileName,
        [&](IByteSink& file) {
          // The formatting of one piece overlaps the writing of the last.
          TBackgroundSink sink(file);
          const bool written = WriteGpxDocument(lists, now, sink);
          // Finish stands first so that it also runs when the document failed; with the operands
          // swapped, && would skip it.
          return sink.Finish() && written;
        },
        &error);
  } catch (const std::bad_alloc&) {
    // SaveFileSafely sets error only when it returns false itself, so error is still 0 here.
    return false;
  } catch (const std::exception&) {  // std::random_device may throw
    return false;
  }
}

}  // namespace

bool WriteGpxFile(const std::string& fileName, const TGpxLists& lists, const TDateTimeZ& now,
                  IWorkFeedback& feedback) {
  int error = 0;
  return WriteGpxFileWithError(fileName, lists, now, feedback, error);
}

bool SaveGpxFile(const std::string& fileName, const TGpxLists& lists, const TDateTimeZ& now,
                 ITaskMessages& messages, IWorkFeedback& feedback) {
  int error = 0;
  if (WriteGpxFileWithError(fileName, lists, now, feedback, error)) return true;
  messages.ShowTaskMessage(MessageCaption, kErrorSavingGpx, SystemErrorText(error), IconError,
                           ButtonOk);
  return false;
}

TDateTimeZ GpxWriteTime(const TTimeContext& context) {
  TDateTimeZ time;
  time.DateTime = context.Now;
  time.TimeZone = context.UtcOffset;
  time.Exists = true;
  return time;
}

}  // namespace marovel
