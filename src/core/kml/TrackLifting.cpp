#include "kml/TrackLifting.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "kml/KmlNames.h"
#include "kml/MarkupBounds.h"

namespace marovel {

namespace {

// Whether any of the eight bytes of word may end a plain text or not belong
// in one: below 0x20 (TAB and LF among them, looked at one by one), 0x7F and
// above, "<", "&" and "]".
constexpr bool MayEndPlainText(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  auto hasZero = [](uint64_t v) { return ((v - kOnes) & ~v & kHigh) != 0; };
  return ((word - 0x20 * kOnes) & ~word & kHigh) != 0 || (word & kHigh) != 0 ||
         hasZero(word ^ (0x7F * kOnes)) || hasZero(word ^ ('<' * kOnes)) ||
         hasZero(word ^ ('&' * kOnes)) || hasZero(word ^ (']' * kOnes));
}

}  // namespace

bool NamesLiftableTrack(std::string_view local, std::string_view prefix,
                        std::optional<std::string_view> uri) {
  return TrackTagOf(local) == TTag::Track &&
         (prefix.empty() || (uri && (IsKmlNamespace(*uri) || IsGoogleExtensionNamespace(*uri))));
}

const char* PlainRunEnd(const char* p, const char* end) {
  for (;;) {
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      if (MayEndPlainText(word)) break;
      p += 8;
    }
    const char* stop = end - p >= 8 ? p + 8 : end;
    for (; p < stop; ++p)
      if (!kLiftableBytes[static_cast<unsigned char>(*p)]) return p;
    if (p == end) return end;
  }
}

namespace {

// The "<" that ends the plain text starting at p, or null when a byte that
// may not be lifted comes first (or the text does not end).
const char* PlainTextEnd(const char* p, const char* end) {
  p = PlainRunEnd(p, end);
  return p != end && *p == '<' ? p : nullptr;
}

}  // namespace

const char* ReadLiftableReference(const char* p, const char* end, char& c) {
  const char* semicolon = static_cast<const char*>(
      std::memchr(p, ';', std::min<size_t>(static_cast<size_t>(end - p), 12)));
  if (!semicolon) return nullptr;
  const std::string_view name(p + 1, static_cast<size_t>(semicolon - p - 1));
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [entity, value] : kNamed) {
    if (name == entity) {
      c = value;
      return semicolon + 1;
    }
  }
  if (name.size() < 2 || name[0] != '#') return nullptr;
  const bool hex = name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return nullptr;
  uint32_t value = 0;
  for (char d : digits) {
    int v;
    if (d >= '0' && d <= '9')
      v = d - '0';
    else if (hex && d >= 'a' && d <= 'f')
      v = d - 'a' + 10;
    else if (hex && d >= 'A' && d <= 'F')
      v = d - 'A' + 10;
    else
      return nullptr;
    value = value * (hex ? 16 : 10) + static_cast<uint32_t>(v);
  }
  if (value != '\t' && value != '\n' && value != '\r' && (value < 0x20 || value > 0x7E))
    return nullptr;
  c = static_cast<char>(value);
  return semicolon + 1;
}

namespace {

// Where needle first stands in text from `from` on, or npos. memchr finds the
// places of the needle's last character, which in the texts searched here
// (names ending in "k", comment ends) is rarer than its first; a search
// byte by byte would take as long as the rest of the lifting.
size_t FindText(std::string_view text, std::string_view needle, size_t from = 0) {
  const size_t n = needle.size();
  if (n == 0 || text.size() < n || from > text.size() - n) return std::string_view::npos;
  const char last = needle.back();
  const char* const data = text.data();
  for (size_t at = from + n - 1; at < text.size();) {
    const void* hit = std::memchr(data + at, last, text.size() - at);
    if (!hit) break;
    at = static_cast<size_t>(static_cast<const char*>(hit) - data);
    if (std::memcmp(data + at + 1 - n, needle.data(), n - 1) == 0) return at + 1 - n;
    ++at;
  }
  return std::string_view::npos;
}

bool IsBlankRun(const char* p, const char* end) {
  for (; p != end; ++p)
    if (!IsXmlBlank(*p)) return false;
  return true;
}

// LiftTrackPoints, leaving out and lifted to be dropped when it answers
// false.
bool LiftTrackPointsInto(std::string_view text, int maxDepth, const TTimeContext& context,
                         std::string& out, TLiftedPoints& lifted) {
  constexpr size_t npos = std::string_view::npos;
  // Most files hold no track at all: no "<Track", "<gx:Track", "<track"...
  // (a track spelled otherwise is read from the tree).
  bool tracks = false;
  for (size_t at = FindText(text, "rack"); at != npos && !tracks;
       at = FindText(text, "rack", at + 1))
    tracks = at >= 2 && (text[at - 1] == 'T' || text[at - 1] == 't') &&
             (text[at - 2] == '<' || text[at - 2] == ':');
  if (!tracks || FindText(text, kLiftMark.substr(0, kLiftMark.size() - 1)) != npos) return false;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  // The namespace declarations in scope, innermost last; Known is false for
  // a name written with a reference, which is not looked into.
  struct TDeclaration {
    std::string_view Prefix;
    std::string_view Uri;
    bool Known;
  };
  std::vector<TDeclaration> scope;
  enum class TTrack : uint8_t { No, Lifting, Whole };
  struct TOpen {
    std::string_view Name;
    size_t ScopeSize = 0;  // declarations in scope before its start tag
    TTrack Track = TTrack::No;
    bool Text = false;  // an element whose text the walk reads (IsTextElementName)
    // Tracks: where the content starts, and the sizes of out, scope and
    // lifted.Tracks then (to go back to when the track is to stay whole).
    const char* Content = nullptr;
    size_t OutSize = 0, ContentScope = 0, Tracks = 0;
    size_t Lifted = SIZE_MAX;  // its entry in lifted.Tracks, once it has one
  };
  std::vector<TOpen> open;
  size_t openTracks = 0;       // open tracks, lifting or whole
  size_t openTexts = 0;        // open elements whose text the walk reads
  bool lifting = false;        // a track's children are being lifted
  const char* copied = begin;  // the text is in out up to here

  auto nameEnd = [end](const char* k) {
    while (k < end && !kNameEnds[static_cast<unsigned char>(*k)]) ++k;
    return k;
  };
  auto skipBlanks = [end](const char* k) {
    while (k < end && IsXmlBlank(*k)) ++k;
    return k;
  };
  auto startsWith = [end](const char* k, std::string_view s) {
    if (static_cast<size_t>(end - k) < s.size()) return false;
    for (char c : s)  // short names: quicker than a call
      if (*k++ != c) return false;
    return true;
  };
  auto find = [end](const char* k, std::string_view s) -> const char* {
    const size_t found = FindText(std::string_view(k, static_cast<size_t>(end - k)), s);
    return found == npos ? nullptr : k + found;
  };
  // The declaration of prefix among the innermost kMaxNamespaceSearch.
  auto lookUp = [&scope](std::string_view prefix) -> const TDeclaration* {
    const size_t last = scope.size() > kMaxNamespaceSearch ? scope.size() - kMaxNamespaceSearch : 0;
    for (size_t k = scope.size(); k > last; --k)
      if (scope[k - 1].Prefix == prefix) return &scope[k - 1];
    return nullptr;
  };
  auto is = [](std::string_view name, std::string_view fixed) {
    return name.size() == fixed.size() && std::memcmp(name.data(), fixed.data(), fixed.size()) == 0;
  };
  // The end of the child whose start tag "<name>" ends at tagEnd, when its
  // content is a plain text closed by its own end tag; else null.
  // The end of a child named name whose content ends at textEnd, when its
  // own end tag stands there; else null.
  auto closed = [&](std::string_view name, const char* textEnd) -> const char* {
    if (!textEnd || textEnd + 1 == end || textEnd[1] != '/' || !startsWith(textEnd + 2, name))
      return nullptr;
    const char* close = skipBlanks(textEnd + 2 + name.size());
    return close == end || *close != '>' ? nullptr : close + 1;
  };
  // The end of the child whose start tag "<name>" ends at tagEnd, when its
  // content is a plain text closed by its own end tag; else null.
  // References and comments may stand between plain texts: the content is
  // then the texts put together in joined, as the parser and the walk read
  // them (references replaced, comments left out). Only a reference to a
  // character a plain text may hold, and a comment that the parser takes, of
  // the bytes a plain text may hold and without "--", is taken.
  std::string joined;
  auto plainEnd = [&](std::string_view name, const char* tagEnd, std::string_view& content) {
    const char* textEnd = PlainTextEnd(tagEnd, end);
    const char* after = closed(name, textEnd);
    if (after) {
      content = std::string_view(tagEnd, static_cast<size_t>(textEnd - tagEnd));
      return after;
    }
    joined.clear();
    for (const char* k = tagEnd;;) {
      const char* stop = PlainRunEnd(k, end);
      joined.append(k, stop);
      if (stop == end) return static_cast<const char*>(nullptr);
      if (*stop == '&') {
        char c = 0;
        if (!(k = ReadLiftableReference(stop, end, c))) return static_cast<const char*>(nullptr);
        joined += c;
        continue;
      }
      if (*stop != '<') return static_cast<const char*>(nullptr);
      if ((after = closed(name, stop))) {
        content = joined;
        return after;
      }
      if (!startsWith(stop, "<!--")) return static_cast<const char*>(nullptr);
      const char* comment = stop + 4;
      const char* close = find(comment, "--");
      if (!close || close + 2 == end || close[2] != '>') return static_cast<const char*>(nullptr);
      for (const char* b = comment; b != close; ++b)
        if (!kLiftableBytes[static_cast<unsigned char>(*b)] && *b != '<' && *b != '&')
          return static_cast<const char*>(nullptr);
      k = close + 3;
    }
  };

  // Where the end tag "</name" first stands from `from` on, or null. Each
  // name's search goes on where its last one ended, so that a file whose
  // tracks never end (not well-formed) costs one pass per name, not one per
  // track; past a few names no end is looked for.
  struct TCloseSearch {
    std::string Needle;
    const char* From;
    const char* Found;  // null: none from From on
  };
  std::vector<TCloseSearch> closeSearches;
  auto findClose = [&](std::string_view name, const char* from) -> const char* {
    constexpr size_t kMaxNames = 4;
    const std::string needle = std::string("</").append(name);
    for (TCloseSearch& search : closeSearches) {
      if (search.Needle != needle) continue;
      if (from >= search.From && (!search.Found || from <= search.Found)) return search.Found;
      search.From = from;
      search.Found = find(from, needle);
      return search.Found;
    }
    if (closeSearches.size() == kMaxNames) return nullptr;
    closeSearches.push_back({needle, from, find(from, needle)});
    return closeSearches.back().Found;
  };
  size_t roomLeft = text.size();               // what the tracks may yet take ahead
  constexpr size_t kReservedTrack = 16 << 10;  // the smallest track given room ahead

  // Lifts the child at [lt, after) of the track on top, with its content.
  auto lift = [&](const char* lt, const char* after, bool when, std::string_view content) {
    TOpen& track = open.back();
    if (track.Lifted == SIZE_MAX) {
      out.append(copied, lt);
      track.Lifted = lifted.Tracks.size();
      TTrackPoints& points = lifted.Tracks.emplace_back(context);
      // The track's end tag bounds its size. Together the tracks take no
      // more room ahead than the text's size; small ones make their own.
      const char* close = findClose(track.Name, lt);
      const size_t room = std::min(static_cast<size_t>((close ? close : end) - lt), roomLeft);
      if (room >= kReservedTrack) {
        roomLeft -= room;
        points.Reserve(room);
      }
      out += "<!--";
      out += kLiftMark;
      out += std::to_string(track.Lifted);
      out += "-->";
    } else if (!IsBlankRun(copied, lt)) {
      out.append(copied, lt);
    }
    TTrackPoints& points = lifted.Tracks[track.Lifted];
    if (when)
      points.AddWhen(content);
    else
      points.AddCoord(content);
    copied = after;
  };

  const char* p = begin;
  while (p < end) {
    const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
    if (!lt) break;
    const char* q = lt + 1;
    if (q == end) return false;
    if (*q == '?' || *q == '!') {
      std::string_view closing;
      const char* close = nullptr;
      if (*q == '?')
        close = find(q + 1, closing = "?>");
      else if (startsWith(q, "!--"))
        close = find(q + 3, closing = "-->");
      else if (startsWith(q, "![CDATA["))
        close = find(q + 8, closing = "]]>");
      else
        return false;  // a document type declaration: refused by the reader
      if (!close) return false;
      p = close + closing.size();
      continue;
    }
    if (*q == '/') {
      if (open.empty()) return false;
      const TOpen& closing = open.back();
      if (closing.Track == TTrack::Lifting) lifting = false;
      if (closing.Track != TTrack::No) --openTracks;
      if (closing.Text) --openTexts;
      scope.resize(closing.ScopeSize);
      open.pop_back();
      const char* close =
          static_cast<const char*>(std::memchr(q, '>', static_cast<size_t>(end - q)));
      if (!close) return false;
      p = close + 1;
      continue;
    }

    // A start tag: its name, then name="value" pairs up to ">" or "/>".
    const size_t before = scope.size();
    const char* k = nameEnd(q);
    if (k == q) return false;
    const std::string_view name(q, static_cast<size_t>(k - q));
    size_t attributes = 0;
    bool empty = false;
    for (;;) {
      k = skipBlanks(k);
      if (k >= end) return false;
      if (*k == '>') break;
      if (*k == '/') {
        if (k + 1 >= end || k[1] != '>') return false;
        empty = true;
        ++k;
        break;
      }
      const char* attributeStart = k;
      k = nameEnd(k);
      if (k == attributeStart) return false;
      const std::string_view attribute(attributeStart, static_cast<size_t>(k - attributeStart));
      ++attributes;
      k = skipBlanks(k);
      if (k >= end || *k != '=') return false;
      k = skipBlanks(k + 1);
      if (k >= end || (*k != '"' && *k != '\'')) return false;
      const char* valueEnd =
          static_cast<const char*>(std::memchr(k + 1, *k, static_cast<size_t>(end - k - 1)));
      if (!valueEnd) return false;
      const std::string_view value(k + 1, static_cast<size_t>(valueEnd - k - 1));
      k = valueEnd + 1;
      const bool known = value.find('&') == npos;
      if (attribute == "xmlns")
        scope.push_back({{}, value, known});
      else if (attribute.starts_with("xmlns:"))
        scope.push_back({attribute.substr(6), value, known});
    }
    const char* const tagEnd = k + 1;
    size_t colon = 0;
    while (colon < name.size() && name[colon] != ':') ++colon;
    const bool prefixed = colon < name.size();
    const std::string_view prefix = prefixed ? name.substr(0, colon) : std::string_view();
    const std::string_view local = prefixed ? name.substr(colon + 1) : name;

    // A when or coord child of a track whose children are being lifted.
    if (lifting && open.back().Track == TTrack::Lifting &&
        (is(local, "when") || is(local, "coord"))) {
      const bool when = is(local, "when");
      // The name's namespace as MarkupWithinBounds finds it, and declared.
      const bool bounded = prefix.empty() ? scope.size() <= kMaxNamespaceSearch || lookUp({})
                                          : lookUp(prefix) != nullptr;
      std::string_view content;
      const char* after = tagEnd;
      if (attributes != 0 || open.size() + 1 > static_cast<size_t>(maxDepth) || !bounded ||
          (!empty && !(after = plainEnd(name, tagEnd, content)))) {
        // The track stays whole: back to its content, read again without
        // lifting.
        TOpen& track = open.back();
        out.resize(track.OutSize);
        scope.resize(track.ContentScope);
        lifted.Tracks.erase(lifted.Tracks.begin() + static_cast<std::ptrdiff_t>(track.Tracks),
                            lifted.Tracks.end());
        track.Track = TTrack::Whole;
        track.Lifted = SIZE_MAX;
        lifting = false;
        copied = p = track.Content;
        continue;
      }
      lift(lt, after, when, content);
      p = after;
      // The siblings that follow with the same name and nothing around them
      // but blanks, as trackers write them, at once.
      if (!empty) {
        for (;;) {
          const char* next = skipBlanks(p);
          if (next == end || *next != '<' || !startsWith(next + 1, name)) break;
          const char* nextTagEnd = next + 1 + name.size();
          if (nextTagEnd == end || *nextTagEnd != '>') break;
          // The common forms, read in one pass.
          TTrackPoints& points = lifted.Tracks[open.back().Lifted];
          if (when) {
            TDateTimeZ time;
            const char* textEnd = points.ScanPlainWhen(nextTagEnd + 1, end, time);
            if (const char* after = textEnd ? closed(name, textEnd) : nullptr) {
              points.AddTime(time);
              copied = p = after;
              continue;
            }
          } else {
            char point[TTrackPoints::kPlainPoint];
            char* pointEnd = nullptr;
            const char* textEnd =
                TTrackPoints::ScanPlainCoord(nextTagEnd + 1, end, point, pointEnd);
            if (const char* after = textEnd ? closed(name, textEnd) : nullptr) {
              points.AddPoint({point, static_cast<size_t>(pointEnd - point)});
              copied = p = after;
              continue;
            }
          }
          const char* nextAfter = plainEnd(name, nextTagEnd + 1, content);
          if (!nextAfter) break;
          lift(next, nextAfter, when, content);
          p = nextAfter;
        }
      }
      continue;
    }

    if (empty) {
      scope.resize(before);
      p = tagEnd;
      continue;
    }
    TOpen element;
    element.Name = name;
    element.ScopeSize = before;
    const TDeclaration* declaration = prefix.empty() ? nullptr : lookUp(prefix);
    element.Text = IsTextElementName(local);
    if (openTracks == 0 && openTexts == 0 &&
        NamesLiftableTrack(local, prefix,
                           declaration && declaration->Known
                               ? std::optional<std::string_view>(declaration->Uri)
                               : std::nullopt)) {
      element.Track = TTrack::Lifting;
      lifting = true;
      ++openTracks;
      out.append(copied, tagEnd);
      copied = tagEnd;
      element.Content = tagEnd;
      element.OutSize = out.size();
      element.ContentScope = scope.size();
      element.Tracks = lifted.Tracks.size();
    }
    if (element.Text) ++openTexts;
    open.push_back(element);
    p = tagEnd;
  }
  if (lifted.Tracks.empty()) return false;
  out.append(copied, end);
  return true;
}

}  // namespace

bool LiftTrackPoints(std::string_view text, int maxDepth, const TTimeContext& context,
                     std::string& out, TLiftedPoints& lifted) {
  if (LiftTrackPointsInto(text, maxDepth, context, out, lifted)) return true;
  std::string().swap(out);
  lifted = TLiftedPoints();
  return false;
}

}  // namespace marovel
