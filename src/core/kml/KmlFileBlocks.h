// A KML file handed to the parser a block at a time, never held whole: each
// block is read from the file and decoded into UTF-8 (see TFileTextDecoder),
// its line breaks made LF as the text loader makes them, and its markup
// checked against the bounds before the parser sees it. The parser gets what
// a whole-file load would have given it, in pieces, with the points of its
// recorded tracks lifted out as they come (see TTrackLifter). A file taken as
// UTF-8 that turns out not to be stops the reading (it is to be read again in
// the code page), and so does one whose tracks are found too late to be
// lifted, one that needs the whole-file road (a long text), a fault of the
// markup, a failed read or the user asking to stop.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/ReadOnlyFile.h"
#include "common/WorkFeedback.h"
#include "kml/FileTextDecoder.h"
#include "kml/KmlParser.h"
#include "kml/MarkupBounds.h"
#include "kml/TrackLifter.h"

namespace marovel {

class TKmlFileBlocks : public ITextSource {
 public:
  // Why the reading stopped.
  enum class TStop : int {
    None = 0,     // it did not (it may have reached the end)
    Refused = 1,  // the markup breaks a bound or is not well-formed
    NotUtf8 = 2,  // bytes taken as UTF-8 are not clean UTF-8: to be decoded
    // recorded tracks found after the first block: the reading is to start
    // again, lifting them from the start (see LiftTracks)
    Tracks = 3,
    LongText = 6,    // a text that is much of the document (see kLongText)
    ReadFailed = 4,  // the file could not be read
    Cancelled = 5,   // the feedback answered false to its progress
  };

  // form and codePage: how the file's text is decoded (see
  // TFileTextDecoder; Decodes must be true for them). With lifter, the text
  // goes through it once a recorded track is found in the first block; one
  // found later stops the reading (TStop::Tracks). With progress, it is told
  // how many of the file's bytes have been read, at the first block and then
  // at most once per interval. block: the bytes read at a time.
  TKmlFileBlocks(const TReadOnlyFile& file, int form, bool codePage, TTrackLifter* lifter,
                 IWorkFeedback* progress, std::chrono::milliseconds interval,
                 size_t block = kBlock);

  // The whole text goes through the lifter, from its start.
  void LiftTracks() { Lifting_ = Lifter_ != nullptr; }
  // What a reading has told of its progress, for a later reading of the
  // same file to go on from (ContinueProgress).
  struct TProgressMark {
    bool Told = false;
    std::chrono::steady_clock::time_point LastTold;
    uint64_t Floor = 0;  // the bytes told as read
  };
  TProgressMark ProgressMark() const;
  // Goes on with the progress told by an earlier reading of the same file:
  // what it told is not told again, nor more often than the interval allows.
  void ContinueProgress(const TProgressMark& earlier);

  int Read(char* buffer, int len) override;
  bool Stopped() const override { return Stop_ != TStop::None; }
  void InsideCollectedText(bool inside) override { InsideCollected_ = inside; }
  TStop Stop() const { return Stop_; }

  // Once the parse is over (the reading stopped for nothing, or Refused),
  // reads what the parser left of a file taken as UTF-8 to its end (a
  // document not well-formed may end the parse early) and stops as reading
  // it would have (NotUtf8, ReadFailed, Cancelled): whether the file is
  // UTF-8 is told by all of its bytes, and the parse only counts once they
  // are known to be. Unless every byte read so far is ASCII: the parse of
  // the code page's text would then have ended alike.
  void ReadRest();

  // Bytes read from the file in one block.
  static constexpr size_t kBlock = size_t{256} << 10;
  // The fewest bytes handed to the parser at a time, where it asks for as
  // many and the text has them (see Read).
  static constexpr size_t kPiece = size_t{4} << 10;
  // A stretch of text (from a "<" to the next) this long, and an eighth of
  // the file, stops the reading: the parser takes it many times quicker from
  // a text in memory than a block at a time, so such a file is loaded whole.
  // Not the text of a coordinates element (the points of a long path), which
  // is collected apart from the parser (see ITextSource::InsideCollectedText).
  static constexpr size_t kLongText = size_t{1} << 20;

 private:
  // Reads the next block into Pending_ and checks what it can; false when
  // the reading stops.
  bool Fill();
  bool TellProgress();
  void AppendNormalized(const char* p, size_t n, std::string& to);
  bool HasTrack(const char* p, size_t n);

  const TReadOnlyFile& File_;
  TFileTextDecoder Source_;
  size_t Block_;
  TTrackLifter* Lifter_ = nullptr;
  bool Lifting_ = false;  // the text goes through the lifter
  bool First_ = true;     // no block has been read yet
  std::string Normal_;    // a block's text, for the lifter
  uint64_t Floor_ = 0;    // progress told by an earlier reading
  IWorkFeedback* Progress_ = nullptr;
  std::chrono::milliseconds Interval_;
  std::chrono::steady_clock::time_point LastTold_;
  bool Told_ = false;

  std::string Raw_;      // the block of text read, after the bytes carried over
  size_t Carried_ = 0;   // bytes of a UTF-8 sequence cut by the last block
  std::string Pending_;  // text not yet handed to the parser (from Given_ on)
  size_t Given_ = 0;     // handed to the parser
  size_t Approved_ = 0;  // checked against the bounds
  size_t Wanted_ = 0;    // unchecked bytes to wait for before checking again
  bool End_ = false;     // the file has been read to its end
  bool High_ = false;    // a byte above 127 has been read (see ReadRest)
  bool SkipLf_ = false;  // the last block ended in CR: an LF next is its pair
  bool HeldLf_ = false;  // an LF at the end of the text so far, left out at the end
  char Tail_[5] = {};    // the last bytes read, for a track split between blocks
  size_t TailSize_ = 0;
  uint64_t Stretch_ = 0;  // bytes since the last "<"
  uint64_t LongText_ = 0;
  TMarkupBounds Bounds_;
  TStop Stop_ = TStop::None;
  bool InsideCollected_ = false;
};

}  // namespace marovel
