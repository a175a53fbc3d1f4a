/*
 * Turns the fetched text into a TNoticeFile in one pass over its lines: ParseNoticeFile turns away
 * unfit text, then follows the current section, splits each line into key and value, and stores
 * the cleaned value through Take. Refused text and text without known keys give the same result, a
 * TNoticeFile with empty fields, so there is no error to check. The fields own their text and do
 * not depend on the caller's buffer.
 */
#include "notices/NoticeFile.h"

#include "common/AsciiText.h"
#include "kml/TextDecode.h"
#include "notices/NoticeAddress.h"

namespace marovel {
namespace {

enum class TSection {
  Other,    // before the first section, or one this program does not know
  Notice,   // [Notice]
  Version,  // [Version]
};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The value as shown: without its enclosing double quotes, a tab as a blank,
// other control characters dropped, blanks at both ends trimmed.
std::string CleanValue(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  // Bytes from 0x80 up pass unchanged, which keeps multi-byte UTF-8 characters whole. Trimming
  // comes last because tabs turned into blanks may stand at the ends.
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\t')
      out += ' ';
    else if (u >= 0x20 && u != 0x7F)
      out += c;
  }
  return std::string(Trim(out));
}

// Sets the field unless an earlier line already did.
void Take(std::string& field, bool& taken, std::string value) {
  // An empty first value counts too, which is why a separate flag is kept instead of testing the
  // field for emptiness.
  if (taken) return;
  taken = true;
  field = std::move(value);
}

}  // namespace

TNoticeFile ParseNoticeFile(std::string_view text) {
  TNoticeFile file;
  if (text.find('\0') != std::string_view::npos || !IsCleanUtf8(text)) return file;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  // Which keys were met, in the order of the fields.
  bool seen[6] = {};
  TSection section = TSection::Other;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // After a last line without a line feed, pos becomes text.size() + 1 and the loop ends.
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      // Reset first, so that keys below an unknown or malformed header are not credited to the
      // section before it.
      section = TSection::Other;
      // This also stops a lone "[", for which the size() - 2 below would wrap around.
      if (line.back() != ']') continue;
      const std::string_view name = Trim(line.substr(1, line.size() - 2));
      if (EqualsIgnoringAsciiCase(name, "Notice")) section = TSection::Notice;
      if (EqualsIgnoringAsciiCase(name, "Version")) section = TSection::Version;
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos || section == TSection::Other) continue;
    const std::string_view key = Trim(line.substr(0, equals));
    std::string value = CleanValue(line.substr(equals + 1));
    const bool isUrl = EqualsIgnoringAsciiCase(key, "Url");
    // A refused address still goes to Take as an empty value, so a later Url in the same section
    // does not replace it.
    if (isUrl && !IsWebAddress(value)) value.clear();
    if (section == TSection::Notice) {
      // A key matches at most one of these names, so value is moved from only once.
      if (EqualsIgnoringAsciiCase(key, "Id")) Take(file.NoticeId, seen[0], std::move(value));
      if (EqualsIgnoringAsciiCase(key, "Text")) Take(file.NoticeText, seen[1], std::move(value));
      if (isUrl) Take(file.NoticeUrl, seen[2], std::move(value));
      if (EqualsIgnoringAsciiCase(key, "Button"))
        Take(file.NoticeButton, seen[3], std::move(value));
    } else {
      if (EqualsIgnoringAsciiCase(key, "Latest"))
        Take(file.LatestVersion, seen[4], std::move(value));
      if (isUrl) Take(file.UpdateUrl, seen[5], std::move(value));
    }
  }
  return file;
}

}  // namespace marovel
