/*
 * Holds the fixed wording of the program's messages and the rules that shape the variable ones:
 * icon code to kind, instruction joined with content, file name set into a sentence. The functions
 * keep no state, so they can be called in any order.
 */
#include "common/TaskMessage.h"

namespace marovel {

const char* const MessageCaption = "Marovel";

// Two codes lead to each kind except None: 81 and 106 both give Information. A code outside the
// list, such as 0, gives None instead of failing.
TIconKind IconKindOf(int iconCode) {
  switch (iconCode) {
    case IconInformation:
    case IconInformationAlt:
      return TIconKind::Information;
    case IconWarning:
    case IconWarningAlt:
      return TIconKind::Warning;
    case IconError:
    case IconErrorAlt:
      return TIconKind::Error;
    case IconQuestion:
    case IconQuestionAlt:
      return TIconKind::Question;
    default:
      return TIconKind::None;
  }
}

// "A" and "B" give "A\n\nB". The early returns keep a lone part free of the blank line; two empty
// parts give an empty text.
std::string MessageBoxText(const std::string& instruction, const std::string& content) {
  if (content.empty()) return instruction;
  if (instruction.empty()) return content;
  return instruction + "\n\n" + content;
}

const char* const kNoMemoryToLoad = "Not enough memory to load this file.";
const char* const kNoMemoryForCommand = "Not enough memory to finish this command.";
const char* const kSelectItemForMenu =
    "Please select an item from this list and them click here to display the option menu...";
const char* const kErrorSavingGpx = "Error saving GPX file.";
const char* const kConversionFailed = "The item could not be converted.";
const char* const kConfirmDeleteItem = "Are you sure you want to delete this item from the list?";
const char* const kConfirmDeleteAllItems =
    "Are you sure you want to delete all items from this list?";
const char* const kGoogleEarthNotInstalled = "Error, Google Earth seems to be not installed.";
const char* const kGoogleEarthNotFound = "Error, Google Earth wasn't found.";
const char* const kCannotOpenMyPlaces = "Error, Cannot open My Places.";
const char* const kSaveBeforeClosing = "Save the collected items before closing?";
const char* const kSaveBeforeClosingContent =
    "Your waypoints, routes and tracks have changed since they were last saved.";

// The name is not tested here, so the caller decides beforehand that its extension is wrong.
std::string NotKmlOrKmzMessage(const std::string& name) {
  return "\"" + name + "\" is not a KML or KMZ file.";
}

}  // namespace marovel
