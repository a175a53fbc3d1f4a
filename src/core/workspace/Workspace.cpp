/*
 * Prepares the settings that Read uses for its loads, and wraps loading and converting so that
 * running out of memory ends in a message and a plain result, not an exception.
 */
#include "workspace/Workspace.h"

#include <new>

#include "common/ConvertError.h"
#include "common/Environment.h"
#include "convert/Iso8601.h"

namespace marovel {

TWorkspace::TWorkspace(ITaskMessages& messages, IWorkFeedback& feedback)
    : Messages_(messages),
      Feedback_(feedback),
      Random_(SystemRandomSeed()),
      Tree_(std::make_unique<TKmlTree>()) {
  LoadSettings.TempFolder = SystemTempFolder();
  // Points into this object, so a copy of LoadSettings must not outlive the workspace.
  LoadSettings.Random = &Random_;
  LoadSettings.Time = SystemTimeContext();
  LoadSettings.Messages = &messages;
  LoadSettings.Feedback = &feedback;
}

std::unique_ptr<TKmlTree> TWorkspace::ReplaceTree(std::unique_ptr<TKmlTree> tree) {
  if (!tree) tree = std::make_unique<TKmlTree>();
  // After the swap tree holds the old one, and Tree_ is never null.
  std::swap(Tree_, tree);
  return tree;
}

TLoadOutcome TWorkspace::Read(const std::string& path, TKmlTree& tree) {
  try {
    return LoadKmlInto(path, tree, LoadSettings);
  } catch (const std::bad_alloc&) {
    // Drops what was read so far before the message is shown.
    tree.Clear();
    ShowMessage(Messages_, kNoMemoryToLoad, IconError);
    TLoadOutcome outcome;
    outcome.Status = TLoadStatus::CannotOpen;
    return outcome;
  }
}

bool TWorkspace::Convert(const std::function<void(TConvertContext&)>& command) {
  TConvertContext context{Lists, Messages_, Feedback_, {}};
  try {
    // Exceptions of other types pass through to the caller.
    command(context);
    return true;
  } catch (const EConvertError& e) {
    // The record under construction is gone.
    Messages_.ShowTaskMessage(MessageCaption, kConversionFailed, e.what(), IconError, ButtonOk);
  } catch (const std::bad_alloc&) {
    ShowMessage(Messages_, kNoMemoryForCommand, IconError);
  }
  return false;
}

}  // namespace marovel
