// The points of a document's recorded tracks, lifted out of its text before
// parsing (see TrackLifting.h).
#pragma once

#include <string_view>
#include <vector>

#include "kml/TrackPoints.h"

namespace marovel {

// The lifted tracks of a document, in document order (the comment a track
// keeps names its position here).
struct TLiftedPoints {
  std::vector<TTrackPoints> Tracks;

  // The lifted points of a track, when the text of comment is the mark that
  // the lifting left in the track; else null.
  TTrackPoints* TrackOf(std::string_view comment);
};

// The words of the comment a lifted track keeps in the text, before its
// number.
inline constexpr std::string_view kLiftMark = "marovel-lifted-track ";

}  // namespace marovel
