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

}  // namespace marovel
