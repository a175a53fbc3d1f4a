/*
 * Turns a tree of placemarks into a flat list of steps, then runs those steps against the GPX
 * lists. Planning only reads the tree, handing the selection and the path down from parent to
 * child. Running compares the list sizes before and after each step, so the tally counts what
 * really arrived. Steps point into the tree, so it has to stay alive and unchanged between
 * planning and running. AddEverything does both for one node and folds the messages of all steps
 * into one.
 */
#include "gpx/ConvertAll.h"

#include <utility>

#include "common/GlobPattern.h"

namespace marovel {

namespace {

// The points of the paths of a multi-geometry placemark.
size_t MultiPathPoints(const TKmlItem& item) {
  size_t n = 0;
  if (!item.DataSet) return 0;
  for (const TKmlItem* entry : *item.DataSet)
    if (entry->Kind == KndRoutePoints && entry->PathPoints) n += entry->PathPoints->size();
  return n;
}

bool HasPath(const TKmlItem& item) {
  if (!item.DataSet) return false;
  for (const TKmlItem* entry : *item.DataSet)
    if (entry->Kind == KndRoutePoints) return true;
  return false;
}

// The points a step is about: what it would add if every point were taken.
size_t StepPoints(const TConvertStep& step) {
  // The action tells where the points are: single paths count those of their node,
  // multi-geometries add up the paths in their data set. Actions not named here expect nothing, so
  // they never count points as left out.
  switch (step.Action->Action) {
    case TTreeAction::AddWay:
      return 1;
    case TTreeAction::AddSegAsTrk:
    case TTreeAction::AddSegAsRte:
    case TTreeAction::AddAllWayOnSeg:
      return step.Node.Node->PointCount();
    case TTreeAction::AddTrk:
    case TTreeAction::AddTrkAsRte:
    case TTreeAction::AddAllWayOnTrk:
      return step.Node.Node->Data() ? MultiPathPoints(*step.Node.Node->Data()) : 0;
    default:
      return 0;
  }
}

// The sizes of the lists, to tell what a step added.
struct TListMark {
  // Works only while steps append: items from these indices on are taken as new, and a list that
  // shrank would make the unsigned differences wrap.
  size_t Waypoints, Routes, Tracks;

  explicit TListMark(const TGpxLists& lists)
      : Waypoints(lists.Waypoints.size()),
        Routes(lists.Routes.size()),
        Tracks(lists.Tracks.size()) {}
};

// The points of the items added since mark; adds the items to tally.
size_t AddedSince(const TGpxLists& lists, const TListMark& mark, TConvertTally& tally) {
  size_t points = 0;
  tally.Waypoints += lists.Waypoints.size() - mark.Waypoints;
  // A waypoint counts as one point, to match what StepPoints expects of AddWay.
  points += lists.Waypoints.size() - mark.Waypoints;
  tally.Routes += lists.Routes.size() - mark.Routes;
  for (size_t i = mark.Routes; i < lists.Routes.size(); ++i)
    points += lists.Routes[i].Points.size();
  tally.Tracks += lists.Tracks.size() - mark.Tracks;
  for (size_t i = mark.Tracks; i < lists.Tracks.size(); ++i)
    for (const auto& seg : lists.Tracks[i].Segments) points += seg->size();
  tally.Points += points;
  return points;
}

// Gathers messages instead of showing them.
class TGatheredMessages : public ITaskMessages {
 public:
  // Answers at once, so a step that asks a question goes on as if the user had agreed: Yes before
  // OK, and Cancel only when neither button is offered.
  int ShowTaskMessage(const std::string& /*caption*/, const std::string& instruction,
                      const std::string& content, int /*icon*/, int buttons) override {
    std::string line = instruction;
    if (!content.empty()) line += (line.empty() ? "" : " ") + content;
    Lines.push_back(std::move(line));
    if (buttons & ButtonYes) return ResultYes;
    if (buttons & ButtonOk) return ResultOk;
    return ResultCancel;
  }

  std::vector<std::string> Lines;
};

// The most messages the summary lists one by one.
constexpr size_t kSummaryLines = 20;

}  // namespace

const char* const kNotEverythingAdded = "Not everything could be added.";

TConvertTally& TConvertTally::operator+=(const TConvertTally& other) {
  Waypoints += other.Waypoints;
  Routes += other.Routes;
  Tracks += other.Tracks;
  PointsLeftOut += other.PointsLeftOut;
  Points += other.Points;
  return *this;
}

TConvertAll::TConvertAll(TConvertAllOptions options) : Options_(std::move(options)) {}

std::vector<TConvertStep> TConvertAll::Plan(const TKmlTree& tree) const {
  std::vector<TConvertStep> steps;
  // Without patterns everything is selected from the top. Positions count from 1, so the second
  // child of the first top-level node has the path "1/2".
  for (size_t i = 0; i < tree.TopLevelCount(); ++i)
    Visit(tree.TopLevelRef(i), std::to_string(i + 1), Options_.Select.empty(), steps);
  return steps;
}

std::vector<TConvertStep> TConvertAll::PlanBelow(TKmlNodeRef node) const {
  std::vector<TConvertStep> steps;
  // Starting out selected means the patterns are never consulted below this node, which is why an
  // empty path will do.
  if (!node.IsNull()) Visit(node, std::string(), true, steps);
  return steps;
}

bool TConvertAll::Matches(TKmlNodeRef node, const std::string& path) const {
  const std::string caption = Caption(node);
  for (const std::string& pattern : Options_.Select)
    if (GlobMatch(pattern, caption) || GlobMatch(pattern, path)) return true;
  return false;
}

void TConvertAll::AddPathStep(TKmlNodeRef node, bool multi,
                              std::vector<TConvertStep>& steps) const {
  TTreeAction action;
  switch (Options_.Paths) {
    case TPathRole::Route:
      action = multi ? TTreeAction::AddTrkAsRte : TTreeAction::AddSegAsRte;
      break;
    case TPathRole::Waypoints:
      action = multi ? TTreeAction::AddAllWayOnTrk : TTreeAction::AddAllWayOnSeg;
      break;
    // Tracks are also the choice for any role not named above.
    default:
      action = multi ? TTreeAction::AddTrk : TTreeAction::AddSegAsTrk;
      break;
  }
  steps.push_back({&TreeActionInfo(action), node});
}

void TConvertAll::Visit(TKmlNodeRef node, const std::string& path, bool selected,
                        std::vector<TConvertStep>& steps) const {
  // Only stored nodes are walked: path points and leaf lines belong to the
  // node above them.
  if (node.IsNull() || node.IsLeaf() || node.IsPathPoint()) return;
  // Selection is inherited: once a node matches, everything below it is taken without testing the
  // patterns again. An unselected folder is still walked, since something deeper may match.
  if (!selected) selected = Matches(node, path);
  const TKmlNode* stored = node.Node;
  const TKmlItem* item = stored->Data();
  if (!item) return;
  // Paths serve only to match patterns, so without patterns no strings are built.
  auto childPath = [&](size_t i) {
    return Options_.Select.empty() ? std::string() : path + "/" + std::to_string(i + 1);
  };
  switch (item->Kind) {
    case KndDocument:
    case KndFolder:
      for (size_t i = 0; i < stored->RealChildCount(); ++i)
        Visit({stored->RealChild(i)}, childPath(i), selected, steps);
      break;
    case KndPoint:
    case KndRtePoint:
      if (selected && Options_.AddPoints)
        steps.push_back({&TreeActionInfo(TTreeAction::AddWay), node});
      break;
    case KndRoutePoints:
      if (selected && Options_.AddPaths) AddPathStep(node, false, steps);
      break;
    case KndRouteSegments:
      // A multi-geometry of points alone gets no path step; its points are picked up by the loop
      // below.
      if (selected && Options_.AddPaths && HasPath(*item)) AddPathStep(node, true, steps);
      // Its points, and (when it is not added itself) whichever of its paths
      // is picked on its own.
      for (size_t i = 0; i < stored->RealChildCount(); ++i) {
        const TKmlNode* child = stored->RealChild(i);
        // The step for the whole multi-geometry already covers its paths, so visiting them too
        // would add them twice. When paths are switched off, skipping them loses nothing.
        if (selected && child->Data() && child->Data()->Kind == KndRoutePoints) continue;
        Visit({child}, childPath(i), selected, steps);
      }
      break;
    default:
      break;
  }
}

TFinishedOn TConvertAll::Run(TConvertContext& c, const std::vector<TConvertStep>& steps,
                             TConvertTally& tally) {
  // Counted apart from the caller's tally, which may hold earlier runs, so that the list chosen
  // below reflects this run only. When a step throws, the caller's tally stays as it was.
  TConvertTally run;
  for (const TConvertStep& step : steps) {
    const TListMark mark(c.Lists);
    RunTreeAction(*step.Action, c, step.Node);
    const size_t added = AddedSince(c.Lists, mark, run);
    const size_t expected = StepPoints(step);
    // A path of 500 points that arrives with 200 leaves out 300. The test comes first because the
    // sizes are unsigned: a step that added more than expected would otherwise wrap to a huge
    // number.
    if (expected > added) run.PointsLeftOut += expected - added;
  }
  tally += run;
  // The list that got the most items (the later one of equals).
  TFinishedOn most = TFinishedOn::Nothing;
  size_t best = 0;
  const std::pair<size_t, TFinishedOn> lists[] = {{run.Waypoints, TFinishedOn::Waypoints},
                                                  {run.Routes, TFinishedOn::Routes},
                                                  {run.Tracks, TFinishedOn::Tracks}};
  for (const auto& [count, list] : lists) {
    // The test for zero keeps empty lists out, since best starts at 0 too. With 3 waypoints, 3
    // routes and 1 track the answer is Routes; with nothing added it stays Nothing.
    if (count > 0 && count >= best) {
      best = count;
      most = list;
    }
  }
  return most;
}

TFinishedOn AddEverything(TConvertContext& c, TKmlNodeRef node) {
  const TConvertAll all;
  const std::vector<TConvertStep> steps = all.PlanBelow(node);
  if (steps.empty()) {
    ShowMessage(c.Messages, "\"" + Caption(node) + "\" does not have anything to add.",
                IconInformation);
    return TFinishedOn::Nothing;
  }
  TGatheredMessages gathered;
  // Differs from the caller's context only in where messages go, so the steps fill the same lists
  // while their messages are held back.
  TConvertContext quiet{c.Lists, gathered, c.Feedback, c.Selected};
  // One message for everything that could not be added; said also when a
  // conversion error ends the walk, before that error is.
  auto summary = [&] {
    if (gathered.Lines.empty()) return;
    std::string content;
    // Room is kept for the closing line: 20 messages are all listed, while 25 give 19 and "... and
    // 6 more.", so the text never exceeds 20 entries.
    const size_t shown =
        gathered.Lines.size() > kSummaryLines ? kSummaryLines - 1 : gathered.Lines.size();
    for (size_t i = 0; i < shown; ++i) content += (i ? "\n" : "") + gathered.Lines[i];
    if (shown < gathered.Lines.size())
      content += "\n... and " + std::to_string(gathered.Lines.size() - shown) + " more.";
    c.Messages.ShowTaskMessage(MessageCaption, kNotEverythingAdded, content, IconInformation,
                               ButtonOk);
  };
  TConvertTally tally;
  TFinishedOn finished = TFinishedOn::Nothing;
  try {
    finished = TConvertAll::Run(quiet, steps, tally);
  } catch (...) {
    summary();
    throw;
  }
  summary();
  return finished;
}

}  // namespace marovel
