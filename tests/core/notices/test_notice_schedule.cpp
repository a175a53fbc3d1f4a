/*
 * Checks when a notice or an offer of a newer version is due, and what message is made of it. A
 * TNoticeSchedule is built from the memory of earlier runs and today's date, asked what is due,
 * told what was shown, and then gives the memory to keep for the next run. NoticeMessage and
 * UpdateOffer turn the same TNoticeFile into a message, or into nothing. The files are built in
 * code here and not parsed, so they can hold values that ParseNoticeFile would drop.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/TaskMessage.h"
#include "notices/NoticeMessages.h"
#include "notices/NoticeSchedule.h"

namespace marovel {
namespace {

TNoticeFile Notice(const char* id, const char* text) {
  TNoticeFile file;
  file.NoticeId = id;
  file.NoticeText = text;
  return file;
}

// What is left out stays empty, which means that no version has been offered yet.
TNoticeMemory Shown(const char* id, const char* day, const char* version = "",
                    const char* versionDay = "") {
  return {id, day, version, versionDay};
}

TNoticeFile Version(const char* latest) {
  TNoticeFile file;
  file.LatestVersion = latest;
  return file;
}

// Each row: what was kept from earlier runs, the day, the file; whether its
// notice is due.
TEST(TNoticeSchedule, NoticeAtMostOnceADay) {
  struct Row {
    const char* name;
    TNoticeMemory memory;
    const char* today;
    TNoticeFile file;
    bool due;
  };
  // The kept day is only compared for being the same as today. A day in the future after the clock
  // was set back, or "garbage", thus makes the notice due again and can't block it. A notice
  // without an id is remembered by its text, so "Bye" is new after "Hello".
  const Row rows[] = {
      {"never shown", {}, "2026-12-01", Notice("n1", "Hello"), true},
      {"same notice, same day", Shown("n1", "2026-12-01"), "2026-12-01", Notice("n1", "Hello"),
       false},
      {"same notice, next day", Shown("n1", "2026-12-01"), "2026-12-02", Notice("n1", "Hello"),
       true},
      {"same notice, a year on", Shown("n1", "2025-12-01"), "2026-12-01", Notice("n1", "Hello"),
       true},
      {"clock set back", Shown("n1", "2026-12-02"), "2026-12-01", Notice("n1", "Hello"), true},
      {"new notice, same day", Shown("n1", "2026-12-01"), "2026-12-01", Notice("n2", "Hello"),
       true},
      {"no text: nothing", {}, "2026-12-01", Notice("n1", ""), false},
      {"no id: the text is the id", Shown("Hello", "2026-12-01"), "2026-12-01", Notice("", "Hello"),
       false},
      {"no id, new text", Shown("Hello", "2026-12-01"), "2026-12-01", Notice("", "Bye"), true},
      {"damaged day kept", Shown("n1", "garbage"), "2026-12-01", Notice("n1", "Hello"), true},
      {"an offer shown today does not hold the notice back", Shown("", "", "7.0", "2026-12-01"),
       "2026-12-01", Notice("n1", "Hello"), true},
  };
  for (const Row& r : rows)
    EXPECT_EQ(TNoticeSchedule(r.memory, r.today).NoticeDue(r.file), r.due) << r.name;
}

TEST(TNoticeSchedule, OfferOfANewerVersionAtMostOnceADay) {
  struct Row {
    const char* name;
    TNoticeMemory memory;
    const char* today;
    const char* latest;
    bool due;
  };
  // Versions are compared number by number: 6.10 is newer than 6.3 because 10 > 3, though as text
  // it would sort before it. Missing parts count as zero, so 6.3.0 equals 6.3, and 6.4.0 was
  // already offered as 6.4.
  const Row rows[] = {
      {"newer", {}, "2026-12-01", "6.4", true},
      {"newer by number", {}, "2026-12-01", "6.10", true},
      {"the program's own", {}, "2026-12-01", "6.3", false},
      {"the program's own, written longer", {}, "2026-12-01", "6.3.0", false},
      {"older", {}, "2026-12-01", "6.2.9", false},
      {"no version", {}, "2026-12-01", "", false},
      {"not a version", {}, "2026-12-01", "seven", false},
      {"offered today", Shown("", "", "6.4", "2026-12-01"), "2026-12-01", "6.4", false},
      {"offered today, written longer", Shown("", "", "6.4", "2026-12-01"), "2026-12-01", "6.4.0",
       false},
      {"offered yesterday", Shown("", "", "6.4", "2026-11-30"), "2026-12-01", "6.4", true},
      {"another offered today", Shown("", "", "6.4", "2026-12-01"), "2026-12-01", "6.5", true},
  };
  for (const Row& r : rows)
    EXPECT_EQ(TNoticeSchedule(r.memory, r.today).OfferDue(Version(r.latest), "6.3"), r.due)
        << r.name;
}

TEST(TNoticeSchedule, RemembersWhatWasShownToday) {
  TNoticeFile file = Notice("n1", "Hello");
  file.LatestVersion = "6.4";
  // Starts with an older notice and an older offer, so that a change to either half of the memory
  // can be seen.
  TNoticeSchedule schedule(Shown("old", "2026-01-01", "6.3.5", "2026-01-01"), "2026-12-01");
  schedule.NoticeShown(file);
  // Only the notice's id and day have changed; the offer's half is as before.
  EXPECT_EQ(schedule.Memory(), (TNoticeMemory{"n1", "2026-12-01", "6.3.5", "2026-01-01"}));
  EXPECT_FALSE(schedule.NoticeDue(file));
  // A notice shown today does not use up the day's offer.
  EXPECT_TRUE(schedule.OfferDue(file, "6.3"));
  schedule.OfferShown(file);
  EXPECT_EQ(schedule.Memory(), (TNoticeMemory{"n1", "2026-12-01", "6.4", "2026-12-01"}));
  EXPECT_FALSE(schedule.OfferDue(file, "6.3"));
  // The next day, both are due again.
  TNoticeSchedule tomorrow(schedule.Memory(), "2026-12-02");
  // This schedule knows only what Memory() returned, as a new run of the program would.
  EXPECT_TRUE(tomorrow.NoticeDue(file));
  EXPECT_TRUE(tomorrow.OfferDue(file, "6.3"));
}

// OK is there in any case. A web address adds a Yes button, which carries the file's caption and
// leads to the page.
TEST(NoticeMessage, TextWithOkAndThePageBehindItsOwnButton) {
  TNoticeFile file = Notice("n1", "Marovel 6.4 reads Zip64 archives.");
  EXPECT_EQ(NoticeMessage(file), (TNoticeMessage{"Marovel 6.4 reads Zip64 archives.", "",
                                                 IconInformation, ButtonOk, "", ""}));

  file.NoticeUrl = "https://www.brelmont.com/marovel/news/";
  file.NoticeButton = "Zip64 explained";
  EXPECT_EQ(NoticeMessage(file),
            (TNoticeMessage{"Marovel 6.4 reads Zip64 archives.", "", IconInformation,
                            ButtonOk | ButtonYes, "Zip64 explained",
                            "https://www.brelmont.com/marovel/news/"}));

  // A caption the file does not give, or one too long for a button.
  for (const std::string& button : {std::string(), std::string(41, 'x')}) {
    // Both captions fall back to kNoticeReadMore: the empty one, and the one with 41 characters,
    // one more than allowed.
    file.NoticeButton = button;
    EXPECT_EQ(NoticeMessage(file)->YesCaption, kNoticeReadMore);
  }
  // Exactly at the limit of 40, so it is used as it is.
  file.NoticeButton = std::string(40, 'x');
  EXPECT_EQ(NoticeMessage(file)->YesCaption, file.NoticeButton);
  file.NoticeButton = "\xC3\xA9" + std::string(39, 'x');  // 40 characters, 41 bytes
  EXPECT_EQ(NoticeMessage(file)->YesCaption, file.NoticeButton);

  // Only a web page gets a button, whatever made the file.
  file.NoticeUrl = "file:///etc/passwd";
  // The caption is still set, but without a usable address the message goes back to a plain OK.
  EXPECT_EQ(NoticeMessage(file)->Buttons, ButtonOk);
  EXPECT_EQ(NoticeMessage(file)->Address, "");
  // Without a text there is no message at all.
  EXPECT_EQ(NoticeMessage(Notice("n1", "")), std::nullopt);
}

// Decides by the versions alone; whether the offer was already made today is for TNoticeSchedule
// to say.
TEST(UpdateOffer, YesNoQuestionForANewerVersionOnly) {
  TNoticeFile file = Version("6.10");
  file.UpdateUrl = "https://www.brelmont.com/marovel/download/";
  EXPECT_EQ(UpdateOffer(file, "6.3"),
            (TNoticeMessage{"A new version of Marovel is available: 6.10.",
                            "You are using version 6.3. Do you want to open the download page?",
                            IconQuestion, ButtonYes | ButtonNo, "",
                            "https://www.brelmont.com/marovel/download/"}));
  // Neither the same version nor a program newer than the file's version gives an offer.
  EXPECT_EQ(UpdateOffer(file, "6.10"), std::nullopt);
  EXPECT_EQ(UpdateOffer(file, "6.11"), std::nullopt);
  // Without a download page of its own, the program's home page.
  for (const char* url : {"", "mailto:x@example.com"}) {
    // A missing address and one that is not a web page are treated alike, so an offer has a page
    // to open in both cases.
    file.UpdateUrl = url;
    EXPECT_EQ(UpdateOffer(file, "6.3")->Address, "https://www.brelmont.com/marovel/") << url;
  }
}

}  // namespace
}  // namespace marovel
