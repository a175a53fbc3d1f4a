// Small GPX records for tests: a waypoint by name, a route by its name and
// its points' names, a track by its name and its segments' sizes (points
// without coordinates).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gpx/GpxItems.h"

namespace marovel::testing {

inline std::unique_ptr<TWpt> Wpt(const std::string& name) {
  auto wpt = std::make_unique<TWpt>();
  wpt->Name = name;
  return wpt;
}

inline std::unique_ptr<TRte> Rte(const std::string& name, const std::vector<std::string>& points) {
  auto rte = std::make_unique<TRte>();
  rte->Name = name;
  for (const std::string& p : points) {
    auto pt = std::make_unique<TRtePt>();
    pt->Name = p;
    rte->Points.push_back(std::move(pt));
  }
  return rte;
}

inline std::unique_ptr<TTrk> Trk(const std::string& name, const std::vector<size_t>& segmentSizes) {
  auto trk = std::make_unique<TTrk>();
  trk->Name = name;
  for (size_t n : segmentSizes) {
    auto seg = std::make_unique<TTrkSeg>();
    for (size_t i = 0; i < n; ++i) seg->Append(TTrkPt{});
    trk->Segments.push_back(std::move(seg));
  }
  return trk;
}

}  // namespace marovel::testing
