#include "kml/KmlStreamWalker.h"

#include <new>
#include <utility>

#include "common/ConvertError.h"
#include "kml/KmlWalker.h"

namespace marovel {

TKmlStreamWalker::TKmlStreamWalker(TKmlTree& tree, const TTimeContext& context,
                                   TLiftedPoints* lifted)
    : Tree_(tree), Context_(context), Lifted_(lifted), Start_(tree.Mark()) {}

void TKmlStreamWalker::ElementStarted(xmlNode* element) {
  TFrame frame;
  frame.Element = element;
  if (Open_.empty()) {
    frame.Role = RootContentOf(element) == TKmlRootContent::None ? TRole::Root : TRole::RootContent;
    Push(frame);
    return;
  }
  TFrame& parent = Open_.back();
  const bool firstElement = !parent.HadElement;
  parent.HadElement = true;
  frame.Held = parent.Held;
  // A container's fields are read when it ends, from its children: any child
  // that may be one stays in the document until then.
  if (parent.Role == TRole::Container && WalkPartOf(element) == TKmlWalkPart::PassedThrough)
    frame.Held = true;
  if (Failed_ || parent.Role == TRole::Feature || parent.Role == TRole::Inside ||
      parent.Role == TRole::RootContent) {
    frame.Role = TRole::Inside;
  } else {
    // The whole-document walk makes a container's node before it walks its
    // children: here, when the first child element starts.
    if (parent.Role == TRole::Container && firstElement) MakeContainerNode(parent);
    if (Failed_) {
      frame.Role = TRole::Inside;
    } else {
      frame.Parent = parent.Parent;
      switch (WalkPartOf(element)) {
        case TKmlWalkPart::Container:
          frame.Role = TRole::Container;
          break;
        case TKmlWalkPart::Feature:
          frame.Role = TRole::Feature;
          break;
        default:
          frame.Role = TRole::PassedThrough;
          break;
      }
    }
  }
  Push(frame);
}

void TKmlStreamWalker::Push(const TFrame& frame) {
  try {
    Open_.push_back(frame);
  } catch (const std::bad_alloc&) {
    Fail();  // the frames no longer match the elements: nothing more is walked
  }
}

void TKmlStreamWalker::ElementEnded(xmlNode* element) {
  if (Open_.empty() || Open_.back().Element != element) return;
  TFrame frame = Open_.back();
  Open_.pop_back();
  switch (frame.Role) {
    case TRole::Root:
      RootHadContent_ = frame.HadElement || HasKmlContent(element);
      return;  // freed with the document
    case TRole::RootContent:
      RootHadContent_ = HasKmlContent(element);
      if (RootHadContent_ && !Failed_) {
        try {
          WalkKmlRoot(element, Tree_, Context_, Spare_.empty() ? nullptr : &Spare_, Lifted_);
        } catch (const EConvertError&) {
          Fail();
        } catch (...) {  // std::bad_alloc: nothing may cross the parser
          Fail();
        }
      }
      return;  // freed with the document
    case TRole::Inside:
      if (Open_.back().Role == TRole::Feature || Open_.back().Role == TRole::Inside ||
          Open_.back().Role == TRole::RootContent)
        return;
      break;
    case TRole::PassedThrough:
      break;
    case TRole::Container:
      EndContainer(frame);
      break;
    case TRole::Feature:
      if (!Failed_) {
        try {
          WalkKmlFeature(element, frame.Parent, Tree_, Context_, Spare_.empty() ? nullptr : &Spare_,
                         Lifted_);
        } catch (const EConvertError&) {
          Fail();
        } catch (...) {  // std::bad_alloc: nothing may cross the parser
          Fail();
        }
      }
      break;
  }
  if (!frame.Held) Prune(element);
}

void TKmlStreamWalker::MakeContainerNode(TFrame& frame) {
  frame.Mark = Tree_.Mark();
  try {
    frame.Node = AddKmlContainer(frame.Element, frame.Parent, Tree_, Context_);
    frame.Parent = frame.Node;
  } catch (const std::bad_alloc&) {
    Fail();
  }
}

void TKmlStreamWalker::EndContainer(TFrame& frame) {
  // A container met after a failure is Inside; one open when the walk
  // failed has its node, and its fields, read before its children by the
  // whole-document walk, decide whether the node stays.
  if (!frame.Node) {
    if (Failed_ || !HasKmlContent(frame.Element)) return;  // passed over
    MakeContainerNode(frame);
    if (!frame.Node) return;
  }
  try {
    ReadKmlContainerFields(frame.Element, *frame.Node->Data(), Tree_, Context_);
  } catch (const EConvertError&) {
    Tree_.RemoveSince(frame.Mark);
    Fail();
  } catch (...) {  // std::bad_alloc: nothing may cross the parser
    Tree_.RemoveSince(frame.Mark);
    Fail();
  }
}

void TKmlStreamWalker::TextReleased() {
  if (!Given_) return;
  Spare_ = std::move(*Given_);
  std::string().swap(*Given_);
  Given_ = nullptr;
}

void TKmlStreamWalker::Fail() {
  Failed_ = true;
}

void TKmlStreamWalker::Discard() {
  Tree_.RemoveSince(Start_);
}

void TKmlStreamWalker::Prune(xmlNode* element) {
  // The text, comments and such just before it go too: they tell nothing
  // once a child element has been seen, and the parser would append the
  // text that follows to a text node left last, counting with lengths that
  // are no longer its own.
  for (xmlNode* before = element->prev; before && before->type != XML_ELEMENT_NODE;) {
    xmlNode* gone = before;
    before = before->prev;
    xmlUnlinkNode(gone);
    xmlFreeNode(gone);
  }
  xmlUnlinkNode(element);
  xmlFreeNode(element);
}

}  // namespace marovel
