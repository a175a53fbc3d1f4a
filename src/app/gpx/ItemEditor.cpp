// The item editor under the GPX lists.
#include "shell/MainForm.h"

namespace marovel {

void TMainForm::CreateItemEditor() {}
void TMainForm::GpxTreeChange(const QModelIndex&) {}
void TMainForm::EditKeyDown() {}
void TMainForm::TimeNowBtClick() {}
void TMainForm::ClearTimeBtClick() {}
void TMainForm::ClearDescBtClick() {}
void TMainForm::ClearCmtBtClick() {}
void TMainForm::ApplyItemBtClick() {}
void TMainForm::DelItemBtClick() {}
void TMainForm::DelAllItemsBtClick() {}

}  // namespace marovel
