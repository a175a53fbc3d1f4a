// How often the online notices speak: a notice at most once a day, unless a
// new one comes; the offer of a newer version at most once a day for that
// version. The program keeps what it last showed between runs (the only
// thing it keeps); the decision takes that and the day as plain values.
#pragma once

#include <string>
#include <string_view>

#include "notices/NoticeFile.h"

namespace marovel {

// What was last shown, as kept between runs. Days are local dates written
// "YYYY-MM-DD"; any other text never equals a day, so a damaged value only
// lets the next notice through.
struct TNoticeMemory {
  std::string NoticeId;      // identifier of the last notice shown
  std::string NoticeDay;     // the day it was shown
  std::string OfferVersion;  // the last newer version offered
  std::string OfferDay;      // the day it was offered

  bool operator==(const TNoticeMemory&) const = default;
};

class TNoticeSchedule {
 public:
  TNoticeSchedule(TNoticeMemory memory, std::string today)
      : Memory_(std::move(memory)), Today_(std::move(today)) {}

  // The identifier a notice is known by: its Id, or its text when it has
  // none (a changed text is then a new notice). Empty without a notice.
  static std::string NoticeIdentifier(const TNoticeFile& file);

  // The file has a notice, and it is a different one from the last shown or
  // that one was shown on another day.
  bool NoticeDue(const TNoticeFile& file) const;
  // The file names a version newer than ownVersion, and it is a different
  // one from the last offered or that one was offered on another day.
  bool OfferDue(const TNoticeFile& file, std::string_view ownVersion) const;

  // Remember that the file's notice or offer was shown today.
  void NoticeShown(const TNoticeFile& file);
  void OfferShown(const TNoticeFile& file);

  const TNoticeMemory& Memory() const { return Memory_; }

 private:
  TNoticeMemory Memory_;
  std::string Today_;
};

}  // namespace marovel
