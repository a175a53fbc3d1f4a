// Every message the program shows goes through one operation, ShowTaskMessage.
// The core reports through ITaskMessages; the window shows a dialog, the
// command-line front prints the same texts.
#pragma once

#include <string>

namespace marovel {

// Icon codes understood by ShowTaskMessage.
enum : int {
  IconInformation = 81,      // information
  IconWarning = 84,          // warning
  IconError = 98,            // error
  IconQuestion = 99,         // question (confirmation)
  IconQuestionAlt = 104,     // question (confirmation)
  IconErrorAlt = 105,        // error
  IconInformationAlt = 106,  // information
  IconWarningAlt = 107,      // warning
};

// Button set bits.
enum : int {
  ButtonYes = 1,
  ButtonNo = 2,
  ButtonOk = 4,
  ButtonCancel = 8,
  ButtonRetry = 16,
};

// Result codes: the button that closed the dialog.
enum : int {
  ResultNone = 0,    // no dialog could be shown
  ResultOk = 1,      // OK
  ResultCancel = 2,  // Cancel, or the dialog was closed without a button
  ResultRetry = 4,   // Retry
  ResultYes = 6,     // Yes
  ResultNo = 7,      // No
};

// The caption of the program's message dialogs.
extern const char* const MessageCaption;

// What an icon code stands for.
enum class TIconKind { None, Information, Warning, Error, Question };
TIconKind IconKindOf(int iconCode);

// Text of the message-box form: the instruction, then an empty line and the
// content when there is one; only the content when the instruction is empty.
std::string MessageBoxText(const std::string& instruction, const std::string& content);

class ITaskMessages {
 public:
  virtual ~ITaskMessages() = default;
  // Shows a modal message and returns the result code of the button chosen.
  virtual int ShowTaskMessage(const std::string& caption, const std::string& instruction,
                              const std::string& content, int icon, int buttons) = 0;
};

// Failures that no command reports itself; both fronts show them alike.
// A load ran out of memory (error icon, no content).
extern const char* const kNoMemoryToLoad;
// A command or a save ran out of memory (error icon, no content).
extern const char* const kNoMemoryForCommand;
// A conversion error ended a command: this instruction, the error's own text
// as content, error icon.
extern const char* const kConversionFailed;

// The item editor's confirmations (question icon, Yes/No/Cancel, no
// content): "Delete this item" and "Delete all items".
extern const char* const kConfirmDeleteItem;
extern const char* const kConfirmDeleteAllItems;

// The Google Earth commands (error icon, no content): nothing is registered
// for Google Earth's documents, or it keeps no settings for this user; its
// program or its data folder is gone; its My Places file is missing.
extern const char* const kGoogleEarthNotInstalled;
extern const char* const kGoogleEarthNotFound;
extern const char* const kCannotOpenMyPlaces;

// A GPX file could not be written (error icon; the system's reason as
// content, when it gave one).
extern const char* const kErrorSavingGpx;

// The hint of the KML tree's options button when nothing is selected.
extern const char* const kSelectItemForMenu;

// Closing the window with items not saved (question icon, Yes/No/Cancel):
// this instruction and content.
extern const char* const kSaveBeforeClosing;
extern const char* const kSaveBeforeClosingContent;

// A file given to the window (dropped, or named on its command line) whose
// extension is neither .kml nor .kmz: "\"NAME\" is not a KML or KMZ file."
// (error icon, no content).
std::string NotKmlOrKmzMessage(const std::string& name);

// Shortcut for the common "OK with an icon, caption MessageCaption" form.
inline int ShowMessage(ITaskMessages& messages, const std::string& instruction, int icon) {
  return messages.ShowTaskMessage(MessageCaption, instruction, "", icon, ButtonOk);
}

}  // namespace marovel
