// The KML document reader: parses the text of a KML document and walks it
// into the KML tree.
#pragma once

#include <string>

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
};

struct TKmlReadOptions {
  // Clock and zone used to read time stamps (ParseIso8601).
  TTimeContext TimeContext;
  // Deepest element nesting accepted; deeper documents are not readable.
  int MaxDepth = 1024;
  // The points of recorded tracks (gx:Track) are taken out of the text before
  // it is parsed and read from there, many times quicker than from the
  // parser's tree. False reads them from the tree; the result is the same.
  bool QuickTracks = true;
  // Walks the document while it is parsed, an element at a time, instead of
  // parsing it whole first (see TKmlStreamWalker): the same tree in far less
  // memory.
  bool Streaming = false;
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

// Releases every item and node of the tree (the tree is empty afterwards).
// Shows the wait panel and processes events once when the tree has more than
// 300 nodes.
void ReleaseKmlTree(TKmlTree& tree, IWorkFeedback& feedback = NoFeedback());

}  // namespace marovel
