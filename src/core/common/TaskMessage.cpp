#include "common/TaskMessage.h"

namespace marovel {

const char* const MessageCaption = "Marovel";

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

std::string MessageBoxText(const std::string& instruction, const std::string& content) {
  if (content.empty()) return instruction;
  if (instruction.empty()) return content;
  return instruction + "\n\n" + content;
}

}  // namespace marovel
