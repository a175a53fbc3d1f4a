#include "kml/KmlReader.h"

#include <libxml/tree.h>

#include <new>
#include <optional>
#include <string>
#include <utility>

#include "common/ConvertError.h"
#include "kml/FileTextDecoder.h"
#include "kml/KmlFileBlocks.h"
#include "kml/KmlParser.h"
#include "kml/KmlStreamWalker.h"
#include "kml/KmlWalker.h"
#include "kml/TextDecode.h"
#include "kml/TrackLifter.h"
#include "kml/TrackLifting.h"

namespace marovel {

namespace {

// What a walk done while the document was parsed comes to: only a document
// read to its end without a fault keeps what was made.
TKmlReadResult WalkOutcome(bool parsed, TKmlStreamWalker& walker) {
  if (!parsed) {
    walker.Discard();
    return TKmlReadResult::NotReadable;
  }
  if (walker.Failed()) return TKmlReadResult::NotReadable;
  return walker.RootHadContent() ? TKmlReadResult::Ok : TKmlReadResult::NoContent;
}

// The reading with the walk done while the document is parsed.
TKmlReadResult ReadKmlStreaming(const std::string& text, std::string* releaseText, TKmlTree& tree,
                                const TKmlReadOptions& options, IWorkFeedback& feedback) {
  size_t longestText = 0;
  TLiftedPoints lifted;
  TKmlStreamWalker walker(tree, options.TimeContext, &lifted);
  walker.GiveText(releaseText);
  TParseProgress progress;
  progress.Feedback = options.ShowsProgress ? &feedback : nullptr;
  progress.Interval = options.ProgressInterval;
  progress.Total = options.DocumentBytes;
  TDocPtr doc;
  try {
    doc = ParseKmlText(text, options.MaxDepth, options.TimeContext, longestText,
                       options.QuickTracks ? &lifted : nullptr, &walker, &progress);
  } catch (const std::bad_alloc&) {
    doc.reset();  // not readable
  }
  const bool parsed = doc != nullptr;
  doc.reset();
  if (releaseText) std::string().swap(*releaseText);
  if (progress.Cancelled) {
    walker.Discard();
    return TKmlReadResult::Cancelled;
  }
  return WalkOutcome(parsed, walker);
}

// With releaseText, text is emptied (its memory given back) once it is parsed.
TKmlReadResult ReadKmlText(const std::string& text, std::string* releaseText, TKmlTree& tree,
                           const TKmlReadOptions& options, IWorkFeedback& feedback) {
  TBusyScope busy(feedback, true);
  if (options.Streaming) return ReadKmlStreaming(text, releaseText, tree, options, feedback);
  TDocPtr doc;
  size_t longestText = 0;
  TLiftedPoints lifted;
  try {
    doc = ParseKmlText(text, options.MaxDepth, options.TimeContext, longestText,
                       options.QuickTracks ? &lifted : nullptr);
  } catch (const std::bad_alloc&) {
    doc.reset();  // not readable
    lifted = TLiftedPoints();
  }
  // A given-away text is given back now, unless one text of the document is
  // at least half of it (a long track): then its memory, in use already, is
  // kept for that path's cleaned coordinates.
  std::string spare;
  if (releaseText) {
    if (doc && longestText >= releaseText->size() / 2) spare = std::move(*releaseText);
    std::string().swap(*releaseText);
  }
  if (!doc) return TKmlReadResult::NotReadable;
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root) return TKmlReadResult::NotReadable;
  try {
    if (!WalkKmlRoot(root, tree, options.TimeContext, spare.empty() ? nullptr : &spare,
                     lifted.Tracks.empty() ? nullptr : &lifted))
      return TKmlReadResult::NoContent;
  } catch (const EConvertError&) {
    return TKmlReadResult::NotReadable;
  } catch (const std::bad_alloc&) {
    return TKmlReadResult::NotReadable;
  }
  return TKmlReadResult::Ok;
}

// One reading of a file's blocks, walked as it is parsed. A reading stopped
// for tracks found too late, or for bytes that are not UTF-8, makes nothing
// (see TKmlFileBlocks).
TKmlFileReadResult ReadKmlBlocks(TKmlFileBlocks& blocks, int form, TKmlTree& tree,
                                 const TKmlReadOptions& options, TLiftedPoints& lifted) {
  TKmlStreamWalker walker(tree, options.TimeContext, &lifted);
  size_t longestText = 0;
  TDocPtr doc;
  try {
    doc = ParseKmlSource(blocks, options.MaxDepth, longestText, &walker);
  } catch (const std::bad_alloc&) {
    doc.reset();  // not readable
  }
  const bool parsed = doc != nullptr;
  doc.reset();
  if (blocks.Stop() == TKmlFileBlocks::TStop::None ||
      blocks.Stop() == TKmlFileBlocks::TStop::Refused)
    blocks.ReadRest();
  switch (blocks.Stop()) {
    case TKmlFileBlocks::TStop::None:
    case TKmlFileBlocks::TStop::Refused:
      break;
    case TKmlFileBlocks::TStop::NotUtf8:
    case TKmlFileBlocks::TStop::Tracks:
    case TKmlFileBlocks::TStop::LongText:
      walker.Discard();
      return TKmlFileReadResult::WholeText;
    case TKmlFileBlocks::TStop::ReadFailed:
      walker.Discard();
      // The whole-file road reads a UTF-32 file that fails part-way as an
      // empty text.
      return form == FormUtf32Le || form == FormUtf32LeBom ? TKmlFileReadResult::WholeText
                                                           : TKmlFileReadResult::CannotRead;
    case TKmlFileBlocks::TStop::Cancelled:
      walker.Discard();
      return TKmlFileReadResult::Cancelled;
  }
  static_assert(static_cast<int>(TKmlFileReadResult::Ok) == static_cast<int>(TKmlReadResult::Ok) &&
                static_cast<int>(TKmlFileReadResult::NotReadable) ==
                    static_cast<int>(TKmlReadResult::NotReadable) &&
                static_cast<int>(TKmlFileReadResult::NoContent) ==
                    static_cast<int>(TKmlReadResult::NoContent));
  return static_cast<TKmlFileReadResult>(WalkOutcome(parsed, walker));
}

}  // namespace

TKmlReadResult ReadKmlDocument(const std::string& text, TKmlTree& tree,
                               const TKmlReadOptions& options, IWorkFeedback& feedback) {
  return ReadKmlText(text, nullptr, tree, options, feedback);
}

TKmlReadResult ReadKmlDocument(std::string&& text, TKmlTree& tree, const TKmlReadOptions& options,
                               IWorkFeedback& feedback) {
  return ReadKmlText(text, &text, tree, options, feedback);
}

TKmlFileReadResult ReadKmlFile(const TReadOnlyFile& file, TKmlTree& tree,
                               const TKmlReadOptions& options, IWorkFeedback& feedback) {
  if (!file.IsOpen()) return TKmlFileReadResult::CannotRead;
  char head[4];
  const int64_t got = file.ReadSome(0, head, sizeof head);
  if (got < 0) return TKmlFileReadResult::CannotRead;
  const int form = DetectTextForm(std::string_view(head, static_cast<size_t>(got)));
  if (!TFileTextDecoder::Decodes(form, false)) return TKmlFileReadResult::WholeText;
  TBusyScope busy(feedback, true);
  IWorkFeedback* progress = options.ShowsProgress ? &feedback : nullptr;
  const size_t block = options.FileBlockBytes ? options.FileBlockBytes : TKmlFileBlocks::kBlock;
  // An unmarked file is taken as UTF-8 until a byte says otherwise; then it
  // is read again from its start, decoded from the code page. Recorded
  // tracks found too late to be lifted have the text read again from its
  // start, lifting them. The progress of a reading goes on from the last.
  bool codePage = false, liftAll = false;
  std::optional<TKmlFileBlocks::TProgressMark> told;
  for (;;) {
    TLiftedPoints lifted;
    TTrackLifter lifter(options.MaxDepth, options.TimeContext, lifted, file.Size());
    TKmlFileBlocks blocks(file, form, codePage, options.QuickTracks ? &lifter : nullptr, progress,
                          options.ProgressInterval, block);
    if (liftAll) blocks.LiftTracks();
    if (told) blocks.ContinueProgress(*told);
    const TKmlFileReadResult result = ReadKmlBlocks(blocks, form, tree, options, lifted);
    const TKmlFileBlocks::TStop stop = blocks.Stop();
    if (stop == TKmlFileBlocks::TStop::Tracks && !liftAll) {
      liftAll = true;
    } else if (stop == TKmlFileBlocks::TStop::NotUtf8 && !codePage &&
               TFileTextDecoder::Decodes(form, true)) {
      codePage = true;
      liftAll = false;
    } else {
      return result;
    }
    told = blocks.ProgressMark();
  }
}

void ReleaseKmlTree(TKmlTree& tree, IWorkFeedback& feedback) {
  if (ShowsWaitPanel(TWorkKind::Build, tree.NodeCount())) {
    feedback.ShowWaitPanel();
    feedback.ProcessEvents();
  }
  tree.Clear();
}

}  // namespace marovel
