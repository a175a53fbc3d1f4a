// The notice file the program fetches from the maker's server: an INI text in
// UTF-8, for example
//
//   [Notice]
//   Id=2026-12-01
//   Text=Marovel 6.4 reads Zip64 archives.
//   Url=https://www.brelmont.com/marovel/news/
//   Button=Read more
//   [Version]
//   Latest=6.4
//   Url=https://www.brelmont.com/marovel/download/
//
// Every key may be missing; unknown sections and keys are skipped, so that the
// server can add to the file without breaking programs already installed.
#pragma once

#include <string>
#include <string_view>

namespace marovel {

// What a notice file says, its values trimmed; empty means absent.
struct TNoticeFile {
  // [Notice]: the notice shown to the user (none without a text), its
  // identifier, the web page it may open and the caption of the button that
  // opens it. An address that is not http: or https: is dropped.
  std::string NoticeId;
  std::string NoticeText;
  std::string NoticeUrl;
  std::string NoticeButton;
  // [Version]: the newest version of the program and its download page
  // (http: or https: only, like the notice's).
  std::string LatestVersion;
  std::string UpdateUrl;

  bool operator==(const TNoticeFile&) const = default;
};

// Reads a notice file. Section and key names are compared without regard to
// ASCII letter case; lines starting with ';' or '#' are comments; a value in
// double quotes loses them; the first of repeated keys counts; control
// characters in values are dropped (a tab becomes a blank). Text that is not
// clean UTF-8, or that holds a NUL byte, is not a notice file: nothing is
// taken from it.
TNoticeFile ParseNoticeFile(std::string_view text);

}  // namespace marovel
