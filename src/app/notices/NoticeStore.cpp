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
    : FSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brelmont"),
                QStringLiteral("Marovel")) {}

bool TNoticeStore::Enabled() const {
  const QString value = FSettings.value(kEnabledKey).toString().trimmed().toLower();
  return value != "false" && value != "no" && value != "off" && value != "0";
}

TNoticeMemory TNoticeStore::Load() const {
  return {Read(FSettings, kNoticeIdKey), Read(FSettings, kNoticeDayKey),
          Read(FSettings, kOfferVersionKey), Read(FSettings, kOfferDayKey)};
}

void TNoticeStore::Save(const TNoticeMemory& memory) {
  FSettings.setValue(kNoticeIdKey, QString::fromStdString(memory.NoticeId));
  FSettings.setValue(kNoticeDayKey, QString::fromStdString(memory.NoticeDay));
  FSettings.setValue(kOfferVersionKey, QString::fromStdString(memory.OfferVersion));
  FSettings.setValue(kOfferDayKey, QString::fromStdString(memory.OfferDay));
  FSettings.sync();
}

}  // namespace marovel
