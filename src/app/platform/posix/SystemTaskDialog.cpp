#include "platform/SystemTaskDialog.h"

namespace marovel {

bool SystemIsVistaOrLater() {
  return true;
}

// No system task dialog: the Qt one is shown.
std::optional<int> ShowSystemTaskDialog(QWidget* /*owner*/, const QString& /*caption*/,
                                        const QString& /*instruction*/, const QString& /*content*/,
                                        int /*icon*/, int /*buttons*/,
                                        const QMap<int, QString>& /*captions*/) {
  return std::nullopt;
}

}  // namespace marovel
