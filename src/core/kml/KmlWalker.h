// The walk of a parsed KML document into the KML tree: documents, folders,
// placemarks and their geometries, overlays and models become nodes.
#pragma once

#include <libxml/tree.h>

#include <string>

#include "convert/Iso8601.h"
#include "kml/KmlTree.h"
#include "kml/TrackLifting.h"

namespace marovel {

// Walks the content of the root element into tree, appending its nodes;
// false, with nothing done, when the root has no content (white space
// aside). A root that is itself a placemark or a geometry is read as if it
// stood inside a kml element (a geometry as a placemark without fields that
// holds it). context: the clock and zone that time stamps are read with.
// spare: memory that the walk may take for the cleaned coordinates text of
// one big path, or null. lifted: the lifted points of the document's tracks,
// or null. Throws EConvertError or std::bad_alloc when the walk fails
// half-way; the nodes made until then stay in the tree.
bool WalkKmlRoot(const xmlNode* root, TKmlTree& tree, const TTimeContext& context,
                 std::string* spare, TLiftedPoints* lifted);

// The same walk an element at a time, for a reader that has only part of the
// document at hand. The walk's rules stay in one place: these call them.

// What a root element is to the walk.
enum class TKmlRootContent : int {
  None = 0,       // its children are walked (a kml element, or any other)
  Placemark = 1,  // a placemark, read as if it stood inside a kml element
  Geometry = 2,   // a geometry, read as a placemark without fields that holds it
};
TKmlRootContent RootContentOf(const xmlNode* root);

// The part an element plays where the walk meets it.
enum class TKmlWalkPart : int {
  PassedThrough = 0,  // its children are walked as if they stood in its place
  Container = 1,      // a Document or Folder: a node, its children's nodes below it
  Feature = 2,        // a Placemark or an overlay: nodes made from its whole content
};
TKmlWalkPart WalkPartOf(const xmlNode* e);
// Whether e has content (white space between elements aside): an element
// without content is passed over.
bool HasKmlContent(const xmlNode* e);
// Walks feature e alone (not its siblings) into tree, below parent. spare
// and lifted as for WalkKmlRoot. Throws as WalkKmlRoot.
void WalkKmlFeature(const xmlNode* e, TKmlNode* parent, TKmlTree& tree, const TTimeContext& context,
                    std::string* spare, TLiftedPoints* lifted);
// The node of container e, below parent, with an item of its kind whose
// fields are not read yet (see ReadKmlContainerFields).
TKmlNode* AddKmlContainer(const xmlNode* e, TKmlNode* parent, TKmlTree& tree,
                          const TTimeContext& context);
// Reads the fields of container e into item, its kind left as it is. Throws
// EConvertError when a field is not readable; item is then unchanged.
void ReadKmlContainerFields(const xmlNode* e, TKmlItem& item, TKmlTree& tree,
                            const TTimeContext& context);

}  // namespace marovel
