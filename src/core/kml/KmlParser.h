// The parsing of a KML document's text into libxml2's tree, within the
// reader's bounds: no document type declaration, a depth limit, the markup
// bounds, and the track points lifted out before parsing.
#pragma once

#include <libxml/tree.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/WorkFeedback.h"
#include "convert/Iso8601.h"
#include "kml/TrackLifting.h"

namespace marovel {

// Frees a parsed document. A document of many small elements is millions of
// small blocks; glibc would park them in its fast bins and merge them all at
// the next big allocation, long after they left the cache (a quarter of the
// load time of 100,000 placemarks). With the fast bins off while the document
// goes, each block merges as it is freed.
struct TDocFree {
  void operator()(xmlDocPtr doc) const;
};
using TDocPtr = std::unique_ptr<xmlDoc, TDocFree>;

// Sees the elements of a document as the parser builds them: each just after
// it is made (its attributes and namespaces with it), and each once it is
// complete, still in the document, which it may then take out and free.
// Must not throw.
class IKmlElementSink {
 public:
  virtual ~IKmlElementSink() = default;
  virtual void ElementStarted(xmlNode* element) = 0;
  virtual void ElementEnded(xmlNode* element) = 0;
  // Told before the first element when the parser no longer reads the text
  // it was given (it took a copy, or reads the text left after the lifting).
  virtual void TextReleased() {}
};

// A document's text handed to the parser a piece at a time.
class ITextSource {
 public:
  virtual ~ITextSource() = default;
  // Copies the next bytes of the text into buffer, at most len of them (and
  // at least 4 the first time, where the text has them: the parser tells a
  // few encodings from the first 4 bytes). Answers their count, 0 at the end
  // of the text, -1 when the reading stops before it (see Stopped).
  virtual int Read(char* buffer, int len) = 0;
  // Whether the reading stopped before the end of the text: the document is
  // then not parsed.
  virtual bool Stopped() const = 0;
  // Told whether the parser is inside the text of a coordinates element that
  // is collected apart from the parser's own text handling (see ParseWith):
  // such a text costs no more a block at a time than whole, however long.
  virtual void InsideCollectedText(bool) {}
};

// The progress of a parse told to a feedback, which may stop it (see
// IWorkFeedback::ShowProgress): at its start, then at most once per Interval.
struct TParseProgress {
  IWorkFeedback* Feedback = nullptr;
  std::chrono::milliseconds Interval{250};
  // The bytes of the document the text was loaded from (0: the text's own).
  uint64_t Total = 0;
  // Set when the feedback asked to stop.
  bool Cancelled = false;
};

// Null when the text is not a well-formed document we accept. longestText
// gets an upper bound of the length of its longest text node. With lifted,
// the points of recorded tracks are lifted out of the text before it is
// parsed (see LiftTrackPoints); lifted gets them, or nothing. With sink, the
// sink sees every element as it is built (see IKmlElementSink). With
// progress, a text walked a block at a time tells how far the parse has come
// (null too when it was stopped).
TDocPtr ParseKmlText(const std::string& text, int maxDepth, const TTimeContext& context,
                     size_t& longestText, TLiftedPoints* lifted, IKmlElementSink* sink = nullptr,
                     TParseProgress* progress = nullptr);

// The same for a text read from source, whose markup the source has checked
// against the bounds (see TMarkupBounds) before handing it over; no track
// points are lifted. Null too when the source stopped.
TDocPtr ParseKmlSource(ITextSource& source, int maxDepth, size_t& longestText,
                       IKmlElementSink* sink);

}  // namespace marovel
