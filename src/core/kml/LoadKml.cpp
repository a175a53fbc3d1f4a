#include "kml/LoadKml.h"

#include <optional>
#include <utility>

#include "common/AsciiText.h"
#include "common/Environment.h"
#include "kml/KmlReader.h"
#include "kml/TextDecode.h"
#include "kml/Zip.h"

namespace marovel {

std::string LowerExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  return dot == std::string::npos ? std::string()
                                  : AsciiLowerCase(std::string_view(path).substr(dot));
}

TLoadOutcome LoadKmlInto(const std::string& path, TKmlTree& tree, const TLoadEnvironment& env) {
  ITaskMessages& messages = *env.Messages;
  IWorkFeedback& feedback = env.Feedback ? *env.Feedback : NoFeedback();
  TLoadOutcome outcome;

  // The document of a KMZ is read through the descriptor of a file that has
  // no name any more: the system frees it when this returns or the process
  // dies, so nothing is ever left in the temporary folder.
  TExtractedKml extracted;
  std::optional<TReadOnlyFile> textFile;
  const std::string ext = LowerExtension(path);
  if (ext == ".kml") {
    textFile.emplace(path);
  } else if (ext == ".kmz") {
    std::optional<std::mt19937> own;  // only when the caller gives no generator
    if (!env.Random) own.emplace(SystemRandomSeed());
    std::mt19937& random = env.Random ? *env.Random : *own;
    if (!ExtractKmlFromKmz(path, env.TempFolder, random, messages, extracted,
                           env.MaxDocumentSize)) {
      outcome.Status = TLoadStatus::KmzFailed;
      return outcome;
    }
    textFile.emplace(TReadOnlyFile::FromDescriptor(extracted.Fd));
  } else {
    outcome.Status = TLoadStatus::NotKmlOrKmz;
    return outcome;
  }

  TKmlReadOptions options;
  options.TimeContext = env.Time;
  options.Streaming = env.Streaming;
  options.ShowsProgress = textFile->IsOpen() && env.ShowsProgress(textFile->Size());
  options.DocumentBytes = textFile->IsOpen() ? textFile->Size() : 0;
  auto readResult = [&](TKmlReadResult c) {
    if (c == TKmlReadResult::Cancelled) {
      ShowMessage(messages, "Loading cancelled.", IconInformation);
      outcome.Status = TLoadStatus::Cancelled;
      return outcome;
    }
    outcome.ReadResult = c;
    if (c == TKmlReadResult::Ok) {
      outcome.Status = TLoadStatus::Loaded;
    } else if (c == TKmlReadResult::NoContent) {
      ShowMessage(messages, "No items found.", IconInformation);
      outcome.Status = TLoadStatus::NoItems;
    } else {
      ShowMessage(messages, "Selected file is not a valid XML file.", IconError);
      outcome.Status = TLoadStatus::NotValidXml;
    }
    return outcome;
  };

  // A file is read a block at a time, decoded on the way; one that the
  // reader passes on (a long text, UTF-32 big-endian) is loaded whole (and
  // decoded) first.
  feedback.ProcessEvents();
  switch (ReadKmlFile(*textFile, tree, options, feedback)) {
    case TKmlFileReadResult::Ok:
      return readResult(TKmlReadResult::Ok);
    case TKmlFileReadResult::NotReadable:
      return readResult(TKmlReadResult::NotReadable);
    case TKmlFileReadResult::NoContent:
      return readResult(TKmlReadResult::NoContent);
    case TKmlFileReadResult::Cancelled:
      return readResult(TKmlReadResult::Cancelled);
    case TKmlFileReadResult::CannotRead:
      ShowMessage(messages, "Cannot open file", IconError);
      outcome.Status = TLoadStatus::CannotOpen;
      return outcome;
    case TKmlFileReadResult::WholeText:
      break;
  }

  std::string text;
  const TLoadTextResult r = LoadTextFile(*textFile, text, feedback, env.MaxDocumentSize);
  if (r == TLoadTextResult::TooLarge) {
    // More than the reader could take: refused as the reader refuses it.
    ShowMessage(messages, "Selected file is not a valid XML file.", IconError);
    outcome.ReadResult = TKmlReadResult::NotReadable;
    outcome.Status = TLoadStatus::NotValidXml;
  } else if (r == TLoadTextResult::Unsupported) {
    ShowMessage(messages, "Text encoding not supported", IconError);
    outcome.Status = TLoadStatus::EncodingNotSupported;
  } else if (r != TLoadTextResult::Ok) {
    ShowMessage(messages, "Cannot open file", IconError);
    outcome.Status = TLoadStatus::CannotOpen;
  } else {
    return readResult(ReadKmlDocument(std::move(text), tree, options, feedback));
  }
  return outcome;
}

}  // namespace marovel
