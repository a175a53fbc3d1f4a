// Everything in a file at once: the walk of the KML tree that picks, for each
// node, the menu entry a user would choose for it, and runs those entries
// through the conversion commands. marovel-cli's convert and the window's
// "Add everything" both run it, so their GPX files are the same bytes as the
// same entries picked one by one.
//
// What each node gives:
// - a point placemark, and each point of a multi-geometry placemark: "Add
//   this Waypoint";
// - a path (a line string, a polygon's outer ring, a recorded track): "Add
//   this Segment as a Track" (as a route: "... as a Route"; as waypoints:
//   "Add all Waypoints on this Segment");
// - a multi-geometry placemark with paths: "Add this Track", a segment per
//   path (as a route: "Add this Track as a Route"; as waypoints: "Add all
//   Waypoints on this Track"), then its points as waypoints;
// - documents and folders are walked, never added themselves; models,
//   overlays and unreadable geometries are passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gpx/ConvertCommands.h"
#include "gpx/TreeActions.h"

namespace marovel {

// What the paths become.
enum class TPathRole : uint8_t {
  Track,      // a track each (a segment per path of a multi-geometry)
  Route,      // a route each
  Waypoints,  // their points as waypoints
};

struct TConvertAllOptions {
  TPathRole Paths = TPathRole::Track;
  bool AddPoints = true;  // point placemarks and the points of multi-geometries
  bool AddPaths = true;   // paths and multi-geometry placemarks
  // Shell-style patterns (GlobMatch): when there are any, only the nodes
  // whose caption or tree path ("1/3/2") one of them matches are added, each
  // with everything below it.
  std::vector<std::string> Select;
};

// One entry of the menu on one node.
struct TConvertStep {
  const TTreeActionInfo* Action = nullptr;
  TKmlNodeRef Node;
};

// What the steps added.
struct TConvertTally {
  size_t Waypoints = 0;
  size_t Routes = 0;
  size_t Tracks = 0;
  // Points of what was added that did not make it into the lists: those
  // without coordinates GPX takes, and those of paths a command refused
  // (a route of a single point, say).
  size_t PointsLeftOut = 0;
  // The points that went into the lists (waypoints, route and track points).
  size_t Points = 0;

  TConvertTally& operator+=(const TConvertTally& other);
};

class TConvertAll {
 public:
  explicit TConvertAll(TConvertAllOptions options = {});

  const TConvertAllOptions& Options() const { return Options_; }

  // The steps for the whole tree, in document order.
  std::vector<TConvertStep> Plan(const TKmlTree& tree) const;
  // The steps for node and everything below it (Select is not looked at).
  std::vector<TConvertStep> PlanBelow(TKmlNodeRef node) const;

  // Runs the steps in order, each as the menu runs its entry; adds what they
  // added to tally. Answers the list that got the most items (of equals the
  // later one), for the window to show.
  // A conversion error ends the run (see ConvertCommands.h).
  static TFinishedOn Run(TConvertContext& c, const std::vector<TConvertStep>& steps,
                         TConvertTally& tally);

 private:
  void Visit(TKmlNodeRef node, const std::string& path, bool selected,
             std::vector<TConvertStep>& steps) const;
  bool Matches(TKmlNodeRef node, const std::string& path) const;
  void AddPathStep(TKmlNodeRef node, bool multi, std::vector<TConvertStep>& steps) const;

  TConvertAllOptions Options_;
};

// "Add everything" on a document or folder node: the walk below it with the
// default options. What could not be added is said once at the end, in one
// message that lists the commands' own messages, never one dialog each.
TFinishedOn AddEverything(TConvertContext& c, TKmlNodeRef node);

// The instruction of that message.
extern const char* const kNotEverythingAdded;

}  // namespace marovel
