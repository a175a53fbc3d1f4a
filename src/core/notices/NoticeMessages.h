// The two dialogs of the online notices, as the message road shows them: the
// notice itself, and the offer of a newer version.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "notices/NoticeFile.h"

namespace marovel {

// The caption of the button that opens a notice's page when the file names
// none (or one too long for a button).
extern const char* const kNoticeReadMore;
// The offer of a newer version: kUpdateAvailable + version + ".", with
// kUpdateQuestion + own version + kUpdateQuestionEnd as content.
extern const char* const kUpdateAvailable;
extern const char* const kUpdateQuestion;
extern const char* const kUpdateQuestionEnd;

// The longest button caption taken from a notice file, in characters.
inline constexpr size_t kMaxButtonCaption = 40;

// One dialog: shown with the caption MessageCaption; Address is opened when
// the user answers Yes (ResultYes), and only then.
struct TNoticeMessage {
  std::string Instruction;
  std::string Content;
  int Icon = 0;
  int Buttons = 0;
  // Replaces the caption of the Yes button when not empty.
  std::string YesCaption;
  std::string Address;

  bool operator==(const TNoticeMessage&) const = default;
};

// The notice of the file (none without a text): its text with the
// information icon and OK; with a web page, also a Yes button captioned by
// the file's Button (kNoticeReadMore by default) that opens it.
std::optional<TNoticeMessage> NoticeMessage(const TNoticeFile& file);

// The offer of the file's version when it is newer than ownVersion: a Yes/No
// question whose Yes opens the file's download page, or the program's home
// page when the file names none.
std::optional<TNoticeMessage> UpdateOffer(const TNoticeFile& file, std::string_view ownVersion);

}  // namespace marovel
