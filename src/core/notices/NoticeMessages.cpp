/*
 * Builds the two dialogs as plain data from a parsed notice file; nothing is shown or opened here.
 * NoticeMessage and UpdateOffer are independent of each other, and each answers nullopt when there
 * is nothing to say. Addresses are tested again here, so the result does not rely on the file
 * having come from ParseNoticeFile.
 */
#include "notices/NoticeMessages.h"

#include "common/ProgramInfo.h"
#include "common/TaskMessage.h"
#include "notices/NoticeAddress.h"
#include "notices/Versions.h"

namespace marovel {

const char* const kNoticeReadMore = "Read more";
const char* const kUpdateAvailable = "A new version of Marovel is available: ";
const char* const kUpdateQuestion = "You are using version ";
const char* const kUpdateQuestionEnd = ". Do you want to open the download page?";

namespace {

// Characters of UTF-8 text: its bytes that do not continue a sequence.
size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  // Continuation bytes have the form 10xxxxxx: "é" is C3 A9, and only C3 is counted.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

std::optional<TNoticeMessage> NoticeMessage(const TNoticeFile& file) {
  if (file.NoticeText.empty()) return std::nullopt;
  TNoticeMessage message;
  message.Instruction = file.NoticeText;
  message.Icon = IconInformation;
  message.Buttons = ButtonOk;
  if (IsWebAddress(file.NoticeUrl)) {
    message.Buttons |= ButtonYes;
    // A caption of 40 characters is kept; one of 41 is replaced as a whole, not cut.
    const bool fits =
        !file.NoticeButton.empty() && CharacterCount(file.NoticeButton) <= kMaxButtonCaption;
    message.YesCaption = fits ? file.NoticeButton : kNoticeReadMore;
    message.Address = file.NoticeUrl;
  }
  return message;
}

std::optional<TNoticeMessage> UpdateOffer(const TNoticeFile& file, std::string_view ownVersion) {
  // A missing or malformed version on either side compares as Unknown and so makes no offer.
  if (CompareVersions(file.LatestVersion, ownVersion) != TVersionOrder::Newer) return std::nullopt;
  TNoticeMessage message;
  message.Instruction = kUpdateAvailable + file.LatestVersion + ".";
  message.Content = kUpdateQuestion + std::string(ownVersion) + kUpdateQuestionEnd;
  message.Icon = IconQuestion;
  message.Buttons = ButtonYes | ButtonNo;
  message.Address = IsWebAddress(file.UpdateUrl) ? file.UpdateUrl : kProgramHomeUrl;
  return message;
}

}  // namespace marovel
