// The walk of a KML document while it is being parsed: the nodes of the KML
// tree are made as the elements of the document end, and the elements walked
// are taken out of the document at once, so that the parser's tree holds
// little more than the open elements and one placemark at a time. The tree
// that results is the one the walk of the whole document makes (see
// WalkKmlRoot), walk failures included.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <vector>

#include "convert/Iso8601.h"
#include "kml/KmlParser.h"
#include "kml/KmlTree.h"
#include "kml/TrackLifting.h"

namespace marovel {

class TKmlStreamWalker : public IKmlElementSink {
 public:
  // lifted: the lifted points of the document's tracks, or null.
  TKmlStreamWalker(TKmlTree& tree, const TTimeContext& context, TLiftedPoints* lifted);

  // text: the document's text, given away by the caller, or null. Once the
  // parser no longer reads it, its memory is kept for the cleaned coordinates
  // of one big path (see WalkKmlRoot's spare).
  void GiveText(std::string* text) { Given_ = text; }

  void ElementStarted(xmlNode* element) override;
  void ElementEnded(xmlNode* element) override;
  void TextReleased() override;

  // Whether the walk failed (the nodes made before the failure stay).
  bool Failed() const { return Failed_; }
  // Whether the root element had content (white space aside); known once it
  // has ended.
  bool RootHadContent() const { return RootHadContent_; }
  // Takes every node the walk made back out of the tree (the document turned
  // out not to be readable).
  void Discard();

 private:
  // What an open element is to the walk.
  enum class TRole : int {
    Root = 0,           // the root element: its children are walked at the top
    PassedThrough = 1,  // walked as if its children stood in its place
    Container = 2,      // a Document or Folder: its children's nodes go below its own
    Feature = 3,        // a placemark or an overlay: walked whole once it has ended
    Inside = 4,         // inside a feature, or met after a failure: not walked
    RootContent = 5,    // a root that is a placemark or a geometry: walked whole at its end
  };
  struct TFrame {
    xmlNode* Element = nullptr;
    TRole Role = TRole::Inside;
    // The tree parent of the nodes of its children (a container's own node,
    // once made).
    TKmlNode* Parent = nullptr;
    // Whether a child element has started.
    bool HadElement = false;
    // Kept in the document until the end: a child of a container that may be
    // one of its fields, and everything inside it.
    bool Held = false;
    // Where the tree stood before a container's node was made.
    TKmlTree::TMark Mark;
    // A container's node, once made.
    TKmlNode* Node = nullptr;
  };

  void Push(const TFrame& frame);
  void MakeContainerNode(TFrame& frame);
  void EndContainer(TFrame& frame);
  // Records a failure of the walk.
  void Fail();
  static void Prune(xmlNode* element);

  TKmlTree& Tree_;
  const TTimeContext& Context_;
  TLiftedPoints* Lifted_;
  std::string* Given_ = nullptr;
  std::string Spare_;
  TKmlTree::TMark Start_;
  std::vector<TFrame> Open_;
  bool Failed_ = false;
  bool RootHadContent_ = false;
};

}  // namespace marovel
