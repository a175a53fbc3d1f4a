// What the online notices keep between runs, and the user's choice to turn
// them off (the preview keeps its own beside them, preview/PreviewSettings.h).
// They live in the group "Notices" of the program's own settings, through
// QSettings' native form: on Linux the file Brelmont/Marovel.conf in the
// user's configuration folder
// ($XDG_CONFIG_HOME, by default ~/.config), on Windows the registry key
// HKEY_CURRENT_USER\Software\Brelmont\Marovel. A value missing there is read
// from the system-wide place (/etc/xdg/Brelmont/Marovel.conf,
// HKEY_LOCAL_MACHINE\Software\Brelmont\Marovel), where an administrator can
// turn the notices off for every user.
#pragma once

#include <QSettings>

#include "notices/NoticeSchedule.h"

namespace marovel {

class TNoticeStore {
 public:
  TNoticeStore();

  // False when the setting Notices/Enabled says "false", "no", "off" or "0"
  // (in any letter case); true otherwise, and when it is not set.
  bool Enabled() const;

  TNoticeMemory Load() const;
  // Written at once, so that a notice counts as shown even if the program
  // does not end normally.
  void Save(const TNoticeMemory& memory);

 private:
  mutable QSettings Settings_;
};

}  // namespace marovel
