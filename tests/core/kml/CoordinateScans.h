// The reader's coordinate scans in the shapes the tests compare: a value in,
// a position or a list of positions out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kml/KmlCoordinates.h"
#include "kml/KmlTree.h"
#include "kml/TrackPoints.h"

namespace marovel {

// A point's "lon,lat,alt" (see SplitCoordinateInto).
inline TCoord SplitCoordinate(std::string_view text) {
  TCoord result;
  std::string scratch;
  SplitCoordinateInto(text, result, scratch);
  return result;
}

// A path's coordinates text cleaned in place (see CleanCoordinatesInto).
inline void CleanCoordinateText(std::string& text) {
  text.resize(CleanCoordinatesInto(text, text.data()));
}

// The first tuple of rest (see TakeTupleInto); complete as it answers.
inline TCoord TakeCoordinateTuple(std::string_view& rest, bool& complete) {
  std::string u, scratch;
  TCoord position;
  complete = TakeTupleInto(rest, position, u, scratch);
  return position;
}

// The points of a path's coordinates text, as the reader keeps them.
inline std::vector<TCoord> SplitCoordinateList(std::string_view text, bool zeroAltitude) {
  TPathPoints points;
  ReadPathPoints(text, zeroAltitude, points);
  std::vector<TCoord> result;
  result.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) result.push_back(points.Coord(i));
  return result;
}

// The position of a recorded track's coord text (see WriteTrackCoordinate).
inline TCoord SplitTrackCoordinate(std::string_view text) {
  std::string point(text.size() + 3, '\0');
  point.resize(static_cast<size_t>(WriteTrackCoordinate(text, point.data()) - point.data()));
  TPathPoints points;
  points.SetText(std::move(point));
  points.AddInPlace(0);
  return points.Coord(0);
}

}  // namespace marovel
