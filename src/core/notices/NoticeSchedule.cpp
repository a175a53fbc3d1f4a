/*
 * Decides whether a notice or an offer is due by comparing the file with what was last shown and
 * with today. Callers ask the Due methods first and call the Shown ones after showing, since those
 * overwrite the memory; Memory() then gives what to keep for the next run.
 */
#include "notices/NoticeSchedule.h"

#include "notices/Versions.h"

namespace marovel {

std::string TNoticeSchedule::NoticeIdentifier(const TNoticeFile& file) {
  if (file.NoticeText.empty()) return {};
  return file.NoticeId.empty() ? file.NoticeText : file.NoticeId;
}

bool TNoticeSchedule::NoticeDue(const TNoticeFile& file) const {
  const std::string id = NoticeIdentifier(file);
  if (id.empty()) return false;
  return id != Memory_.NoticeId || Memory_.NoticeDay != Today_;
}

bool TNoticeSchedule::OfferDue(const TNoticeFile& file, std::string_view ownVersion) const {
  if (CompareVersions(file.LatestVersion, ownVersion) != TVersionOrder::Newer) return false;
  // Compared as versions, so "6.4" and "6.4.0" count as one offer; an empty or damaged remembered
  // version gives Unknown, and the offer is due.
  return CompareVersions(file.LatestVersion, Memory_.OfferVersion) != TVersionOrder::Same ||
         Memory_.OfferDay != Today_;
}

void TNoticeSchedule::NoticeShown(const TNoticeFile& file) {
  Memory_.NoticeId = NoticeIdentifier(file);
  Memory_.NoticeDay = Today_;
}

void TNoticeSchedule::OfferShown(const TNoticeFile& file) {
  Memory_.OfferVersion = file.LatestVersion;
  Memory_.OfferDay = Today_;
}

}  // namespace marovel
