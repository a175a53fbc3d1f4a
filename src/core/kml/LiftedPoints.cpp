/*
 * Finds a track's lifted points from the number that follows the mark in its comment.
 */
#include "kml/LiftedPoints.h"

#include "convert/TextNumbers.h"

namespace marovel {

TTrackPoints* TLiftedPoints::TrackOf(std::string_view comment) {
  if (!comment.starts_with(kLiftMark)) return nullptr;
  long long index = 0;
  if (!ParseWholeNumber(comment.substr(kLiftMark.size()), index) || index < 0 ||
      static_cast<size_t>(index) >= Tracks.size())
    return nullptr;
  // Points into Tracks, so it dangles once that vector reallocates.
  return &Tracks[static_cast<size_t>(index)];
}

}  // namespace marovel
