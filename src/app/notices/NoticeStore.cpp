/*
 * Keeps the notices' memory as four text values in the program's settings, read and written
 * together. The switch that turns notices off is only read here, so saving the memory leaves the
 * user's choice alone.
 */
#include "notices/NoticeStore.h"

namespace marovel {
namespace {

const char* const kEnabledKey = "Notices/Enabled";
const char* const kNoticeIdKey = "Notices/NoticeId";
const char* const kNoticeDayKey = "Notices/NoticeDay";
const char* const kOfferVersionKey = "Notices/OfferVersion";
const char* const kOfferDayKey = "Notices/OfferDay";

std::string Read(QSettings& settings, const char* key) {
  return settings.value(key).toString().toStdString();
}

}  // namespace

TNoticeStore::TNoticeStore()
    : Settings_(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brelmont"),
                QStringLiteral("Marovel")) {}

// Only the four listed words turn notices off: " Off " is trimmed and lowered to "off" and gives
// false, while a missing or unknown value gives true.
bool TNoticeStore::Enabled() const {
  const QString value = Settings_.value(kEnabledKey).toString().trimmed().toLower();
  return value != "false" && value != "no" && value != "off" && value != "0";
}

// The values are matched by position, so their order must follow TNoticeMemory. A key not yet
// written reads as empty text.
TNoticeMemory TNoticeStore::Load() const {
  return {Read(Settings_, kNoticeIdKey), Read(Settings_, kNoticeDayKey),
          Read(Settings_, kOfferVersionKey), Read(Settings_, kOfferDayKey)};
}

void TNoticeStore::Save(const TNoticeMemory& memory) {
  Settings_.setValue(kNoticeIdKey, QString::fromStdString(memory.NoticeId));
  Settings_.setValue(kNoticeDayKey, QString::fromStdString(memory.NoticeDay));
  Settings_.setValue(kOfferVersionKey, QString::fromStdString(memory.OfferVersion));
  Settings_.setValue(kOfferDayKey, QString::fromStdString(memory.OfferDay));
  Settings_.sync();
}

}  // namespace marovel
