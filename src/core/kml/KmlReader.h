// The KML document reader: parses the text of a KML document and walks it
// into the KML tree.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/ReadOnlyFile.h"
#include "common/WorkFeedback.h"
#include "convert/Iso8601.h"
#include "kml/KmlTree.h"

namespace marovel {

// Results of ReadKmlDocument.
enum class TKmlReadResult : int {
  Ok = 0,  // read (the tree may still be empty)
  // Not well-formed XML, a DOCTYPE, too deep, a start tag of more than 256
  // attributes, a name whose namespace declaration lies more than 256
  // declarations out, or a failure while walking.
  NotReadable = 1,
  NoContent = 3,  // the root element has no content
  // The feedback asked to stop (TKmlReadOptions::ShowsProgress): the tree is
  // as it was.
  Cancelled = 4,
};

struct TKmlReadOptions {
  // Clock and zone used to read time stamps (ParseIso8601).
  TTimeContext TimeContext;
  // Deepest element nesting accepted; deeper documents are not readable.
  int MaxDepth = 1024;
  // The points of recorded tracks (gx:Track) are taken out of the text before
  // it is parsed (or as it comes, in ReadKmlFile) and read from there, many
  // times quicker than from the parser's tree. False reads them from the
  // tree; the result is the same.
  bool QuickTracks = true;
  // Walks the document while it is parsed, an element at a time, instead of
  // parsing it whole first (see TKmlStreamWalker): the same tree in far less
  // memory.
  bool Streaming = false;
  // The reading tells the feedback how far it has come
  // (IWorkFeedback::ShowProgress) at its start and then at most once per
  // ProgressInterval, and stops when the feedback answers false. A document
  // read whole tells it only when it is walked while it is parsed
  // (Streaming), a block at a time (not one that is mostly one long text).
  bool ShowsProgress = false;
  std::chrono::milliseconds ProgressInterval{250};
  // The bytes of the file a document read whole was loaded from, told as
  // the total of its progress (0: the text's own).
  uint64_t DocumentBytes = 0;
  // The bytes ReadKmlFile reads from the file at a time (0: its own block
  // size, TKmlFileBlocks::kBlock). The tests make it small, so that the
  // blocks cut a text at every place.
  size_t FileBlockBytes = 0;
};

// Results of ReadKmlFile.
enum class TKmlFileReadResult : int {
  Ok = 0,           // as TKmlReadResult::Ok
  NotReadable = 1,  // as TKmlReadResult::NotReadable
  NoContent = 3,    // as TKmlReadResult::NoContent
  Cancelled = 4,    // the feedback asked to stop: the tree is as it was
  WholeText = 5,    // to be read whole (see ReadKmlFile): the tree is as it was
  CannotRead = 6,   // the file could not be read: the tree is as it was
};

// Parses text (the whole document, UTF-8; an encoding named in the XML
// declaration is ignored) and appends its nodes to tree, which the caller has
// normally emptied with ReleaseKmlTree. Returns Ok, NotReadable or
// NoContent. When the walk fails half-way, the nodes made before the failure
// stay in the tree. Sets the busy cursor, disables the actions, shows the
// wait panel and processes events once before parsing; cursor and button are
// restored whatever happens.
TKmlReadResult ReadKmlDocument(const std::string& text, TKmlTree& tree,
                               const TKmlReadOptions& options = {},
                               IWorkFeedback& feedback = NoFeedback());
// The same for a text the caller gives away: it is emptied as soon as it is
// parsed, so that a big file's text and its walked tree are not held at once.
TKmlReadResult ReadKmlDocument(std::string&& text, TKmlTree& tree,
                               const TKmlReadOptions& options = {},
                               IWorkFeedback& feedback = NoFeedback());

// Reads the KML document of file, a block at a time and walking it as it is
// parsed, so that its text is never held whole: the tree, and the result,
// that ReadKmlDocument gives for the text LoadTextFile loads from the file.
// A text to decode (UTF-16, UTF-32 little-endian, a code page) is decoded a
// block at a time; an unmarked file found not to be clean UTF-8 part-way is
// read again from its start in the code page. The points of recorded tracks
// are lifted from the text as it comes (see TTrackLifter); a file whose
// first track comes after its first block is read again from its start,
// lifting them. A file with a text that is much of it (see
// TKmlFileBlocks::kLongText), a UTF-32 big-endian one (not supported) and one
// in a code page of several bytes a character (see
// SystemCodePageIsSingleByte) answer WholeText. The busy
// protocol is ReadKmlDocument's.
TKmlFileReadResult ReadKmlFile(const TReadOnlyFile& file, TKmlTree& tree,
                               const TKmlReadOptions& options = {},
                               IWorkFeedback& feedback = NoFeedback());

// Releases every item and node of the tree (the tree is empty afterwards).
// Shows the wait panel and processes events once when the tree has more than
// 300 nodes.
void ReleaseKmlTree(TKmlTree& tree, IWorkFeedback& feedback = NoFeedback());

}  // namespace marovel
