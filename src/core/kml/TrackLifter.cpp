#include "kml/TrackLifter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kml/KmlNames.h"
#include "kml/MarkupBounds.h"
#include "kml/TrackLifting.h"

namespace marovel {

namespace {

constexpr uint64_t kReservedTrack = 16 << 10;  // the smallest track given room ahead

const char* NameEnd(const char* k, const char* end) {
  while (k < end && !kNameEnds[static_cast<unsigned char>(*k)]) ++k;
  return k;
}

const char* SkipBlanks(const char* k, const char* end) {
  while (k < end && IsXmlBlank(*k)) ++k;
  return k;
}

bool IsBlankRun(const char* p, const char* end) {
  for (; p != end; ++p)
    if (!IsXmlBlank(*p)) return false;
  return true;
}

// Whether the bytes from p to end may begin fixed (all of them, when there
// are fewer).
bool MayBegin(const char* p, const char* end, std::string_view fixed) {
  const size_t n = std::min(static_cast<size_t>(end - p), fixed.size());
  return std::memcmp(p, fixed.data(), n) == 0;
}

}  // namespace

TTrackLifter::TTrackLifter(int maxDepth, const TTimeContext& context, TLiftedPoints& lifted,
                           uint64_t textBytes)
    : MaxDepth_(maxDepth),
      Context_(context),
      Lifted_(lifted),
      TextBytes_(textBytes),
      RoomLeft_(textBytes) {}

void TTrackLifter::Add(std::string_view piece, bool last, std::string& out) {
  size_t done = 0;
  if (In_.empty()) {
    done = Process(piece, last, out);
    In_.assign(piece.substr(done));
  } else {
    In_.append(piece);
    // A construct cut by the end of a piece is tried again once the text
    // held has doubled, so that a long one costs no more than a few scans.
    if (!last && In_.size() < Wanted_) return;
    done = Process(In_, last, out);
    In_.erase(0, done);
  }
  Consumed_ += done;
  Wanted_ = 2 * In_.size();
}

size_t TTrackLifter::Process(std::string_view text, bool last, std::string& out) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  Base_ = begin;
  const char* p = begin;
  while (p < end) {
    switch (Mode_) {
      case TMode::Passing:
        Emit(p, end, out);
        return text.size();
      case TMode::Comment:
      case TMode::Cdata:
      case TMode::Pi: {
        const std::string_view closer = Mode_ == TMode::Comment ? "-->"
                                        : Mode_ == TMode::Cdata ? "]]>"
                                                                : "?>";
        const size_t found = std::string_view(p, static_cast<size_t>(end - p)).find(closer);
        if (found != std::string_view::npos) {
          const char* after = p + found + closer.size();
          Emit(p, after, out);
          p = after;
          Mode_ = TMode::Markup;
          continue;
        }
        // Unclosed at the end: the parser refuses it.
        if (last) {
          Emit(p, end, out);
          return text.size();
        }
        // The bytes that may begin the closer wait for the next piece.
        const char* upTo = end - std::min(closer.size() - 1, static_cast<size_t>(end - p));
        Emit(p, upTo, out);
        return static_cast<size_t>(upTo - begin);
      }
      case TMode::Markup: {
        const char* lt =
            static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        if (!lt) {
          Emit(p, end, out);
          return text.size();
        }
        Emit(p, lt, out);
        const char* next = nullptr;
        if (Construct(lt, end, last, out, next) == TStep::More)
          return static_cast<size_t>(lt - begin);
        p = next;
        break;
      }
    }
  }
  return text.size();
}

TTrackLifter::TStep TTrackLifter::PassRest(const char* lt, const char* end, std::string& out,
                                           const char*& next) {
  Pass(lt, end, out);
  next = end;
  return TStep::Done;
}

TTrackLifter::TStep TTrackLifter::Construct(const char* lt, const char* end, bool last,
                                            std::string& out, const char*& next) {
  auto pass = [&] { return PassRest(lt, end, out, next); };
  // Markup that is cut waits for the next piece; at the end of the text it
  // is not well-formed, and goes as it is.
  auto more = [&] { return last ? pass() : TStep::More; };
  const char* q = lt + 1;
  if (q == end) return more();
  if (*q == '?') {
    Emit(lt, q + 1, out);
    next = q + 1;
    Mode_ = TMode::Pi;
    return TStep::Done;
  }
  if (*q == '!') {
    if (MayBegin(q, end, "!--")) {
      if (end - q < 3) return more();
      const char* content = q + 3;
      const std::string_view have(content, static_cast<size_t>(end - content));
      // A comment that could pass for the mark of a lifted track loses its
      // first letter; one shorter than the mark cannot.
      if (have.size() < kLiftMark.size() && have.find("-->") == std::string_view::npos && !last)
        return TStep::More;
      Emit(lt, content, out);
      next = content;
      if (have.starts_with(kLiftMark)) {
        static constexpr char kOther = '_';
        Emit(&kOther, &kOther + 1, out);
        ++next;
      }
      Mode_ = TMode::Comment;
      return TStep::Done;
    }
    if (MayBegin(q, end, "![CDATA[")) {
      if (end - q < 8) return more();
      Emit(lt, q + 8, out);
      next = q + 8;
      Mode_ = TMode::Cdata;
      return TStep::Done;
    }
    return pass();  // a document type declaration: refused by the reader
  }
  if (*q == '/') {
    const char* close = static_cast<const char*>(std::memchr(q, '>', static_cast<size_t>(end - q)));
    if (!close) return more();
    if (Open_.empty()) return pass();
    const TOpen closing = Open_.back();
    if (closing.Track == TTrack::Lifting) EndLifting(lt, out);
    if (closing.Track != TTrack::No) --OpenTracks_;
    if (closing.Text) --OpenTexts_;
    Scope_.resize(closing.ScopeSize);
    Open_.pop_back();
    Emit(lt, close + 1, out);
    next = close + 1;
    return TStep::Done;
  }
  return StartTag(lt, end, last, out, next);
}

TTrackLifter::TStep TTrackLifter::StartTag(const char* lt, const char* end, bool last,
                                           std::string& out, const char*& next) {
  auto pass = [&] { return PassRest(lt, end, out, next); };
  // Markup that is cut waits for the next piece; at the end of the text it
  // is not well-formed, and goes as it is.
  auto more = [&] { return last ? pass() : TStep::More; };
  const char* q = lt + 1;
  // A child of the lifted track spelled as the last when or coord lifted
  // from it (as trackers write them all): lifted on the spot in the common
  // forms, its name, scope and depth being those of the last one.
  if (Lifting_ && HasPoints_ && Open_.back().Track == TTrack::Lifting) {
    for (const bool when : {true, false}) {
      const std::string& known = when ? WhenName_ : CoordName_;
      const size_t n = known.size();
      if (n == 0 || static_cast<size_t>(end - q) <= n || q[n] != '>' ||
          std::memcmp(q, known.data(), n) != 0)
        continue;
      if (LiftPlain(lt, q + n + 1, end, known, when, out, next)) return TStep::Done;
      break;
    }
  }
  // Its name, then name="value" pairs up to ">" or "/>".
  const char* k = NameEnd(q, end);
  if (k == end) return more();
  if (k == q) return pass();
  const std::string_view name(q, static_cast<size_t>(k - q));
  Declared_.clear();
  size_t attributes = 0;
  bool empty = false;
  for (;;) {
    k = SkipBlanks(k, end);
    if (k == end) return more();
    if (*k == '>') break;
    if (*k == '/') {
      if (k + 1 == end) return more();
      if (k[1] != '>') return pass();
      empty = true;
      ++k;
      break;
    }
    const char* attributeStart = k;
    k = NameEnd(k, end);
    if (k == end) return more();
    if (k == attributeStart) return pass();
    const std::string_view attribute(attributeStart, static_cast<size_t>(k - attributeStart));
    ++attributes;
    k = SkipBlanks(k, end);
    if (k == end) return more();
    if (*k != '=') return pass();
    k = SkipBlanks(k + 1, end);
    if (k == end) return more();
    if (*k != '"' && *k != '\'') return pass();
    const char* valueEnd =
        static_cast<const char*>(std::memchr(k + 1, *k, static_cast<size_t>(end - k - 1)));
    if (!valueEnd) return more();
    const std::string_view value(k + 1, static_cast<size_t>(valueEnd - k - 1));
    k = valueEnd + 1;
    if (attribute == "xmlns")
      Declared_.push_back({{}, value});
    else if (attribute.starts_with("xmlns:"))
      Declared_.push_back({attribute.substr(6), value});
  }
  const char* const tagEnd = k + 1;
  const size_t colon = std::min(name.find(':'), name.size());
  const bool prefixed = colon < name.size();
  const std::string_view prefix = prefixed ? name.substr(0, colon) : std::string_view();
  const std::string_view local = prefixed ? name.substr(colon + 1) : name;

  // A when or coord child of a track whose children are being lifted.
  if (Lifting_ && Open_.back().Track == TTrack::Lifting && (local == "when" || local == "coord")) {
    const bool when = local == "when";
    // The name's namespace as MarkupWithinBounds finds it, and declared.
    const bool bounded = prefix.empty()
                             ? Scope_.size() <= kMaxNamespaceSearch || LookUp({}) != nullptr
                             : LookUp(prefix) != nullptr;
    bool liftable =
        attributes == 0 && Open_.size() + 1 <= static_cast<size_t>(MaxDepth_) && bounded;
    if (liftable && !empty && HasPoints_ && LiftPlain(lt, tagEnd, end, name, when, out, next))
      return TStep::Done;
    std::string_view content;
    const char* after = tagEnd;
    if (liftable && !empty) {
      if (LiftableEnd(name, tagEnd, end, last, content, after) == TStep::More) return TStep::More;
      liftable = after != nullptr;
    }
    if (liftable) {
      if (attributes == 0 && tagEnd == q + name.size() + 1)
        (when ? WhenName_ : CoordName_).assign(name);
      TTrackPoints& points = Lift(lt, out);
      if (when)
        points.AddWhen(content);
      else
        points.AddCoord(content);
      next = after;
      return TStep::Done;
    }
    // The rest of the track goes to the parser.
    EndLifting(lt, out);
    Open_.back().Track = TTrack::Stopped;
  }

  if (empty) {
    Emit(lt, tagEnd, out);
    next = tagEnd;
    return TStep::Done;
  }
  TOpen element;
  element.ScopeSize = Scope_.size();
  for (const auto& [declaredPrefix, uri] : Declared_)
    Scope_.push_back(
        {std::string(declaredPrefix), std::string(uri), uri.find('&') == std::string_view::npos});
  const TDeclaration* declaration = prefix.empty() ? nullptr : LookUp(prefix);
  element.Text = IsTextElementName(local);
  if (OpenTracks_ == 0 && OpenTexts_ == 0 &&
      NamesLiftableTrack(local, prefix,
                         declaration && declaration->Known
                             ? std::optional<std::string_view>(declaration->Uri)
                             : std::nullopt)) {
    element.Track = TTrack::Lifting;
    Lifting_ = true;
    HasPoints_ = false;
    WhenName_.clear();
    CoordName_.clear();
    ++OpenTracks_;
  }
  if (element.Text) ++OpenTexts_;
  Open_.push_back(element);
  Emit(lt, tagEnd, out);
  next = tagEnd;
  return TStep::Done;
}

bool TTrackLifter::LiftPlain(const char* lt, const char* tagEnd, const char* end,
                             std::string_view name, bool when, std::string& out,
                             const char*& next) {
  TTrackPoints& points = Lifted_.Tracks[Track_];
  const char* after = nullptr;
  if (when) {
    TDateTimeZ time;
    const char* textEnd = points.ScanPlainWhen(tagEnd, end, time);
    if (!textEnd || ClosedBy(name, textEnd, end, after) != TStep::Done || !after) return false;
    Lift(lt, out).AddTime(time);
  } else {
    char point[TTrackPoints::kPlainPoint];
    char* pointEnd = nullptr;
    const char* textEnd = TTrackPoints::ScanPlainCoord(tagEnd, end, point, pointEnd);
    if (!textEnd || ClosedBy(name, textEnd, end, after) != TStep::Done || !after) return false;
    Lift(lt, out).AddPoint({point, static_cast<size_t>(pointEnd - point)});
  }
  next = after;
  return true;
}

TTrackLifter::TStep TTrackLifter::ClosedBy(std::string_view name, const char* textEnd,
                                           const char* end, const char*& after) const {
  after = nullptr;
  const char* k = textEnd + 1;
  if (k == end) return TStep::More;
  if (*k != '/') return TStep::Done;
  ++k;
  if (static_cast<size_t>(end - k) < name.size())
    return MayBegin(k, end, name) ? TStep::More : TStep::Done;
  if (std::memcmp(k, name.data(), name.size()) != 0) return TStep::Done;
  k = SkipBlanks(k + name.size(), end);
  if (k == end) return TStep::More;
  if (*k == '>') after = k + 1;
  return TStep::Done;
}

// References and comments may stand between plain texts: the content is then
// the texts put together, as the parser and the walk read them (references
// replaced, comments left out). Only a reference to a character a plain text
// may hold, and a comment that the parser takes, of the bytes a plain text
// may hold and without "--", is taken.
TTrackLifter::TStep TTrackLifter::LiftableEnd(std::string_view name, const char* tagEnd,
                                              const char* end, bool last, std::string_view& content,
                                              const char*& after) {
  auto more = [&] {
    after = nullptr;
    return last ? TStep::Done : TStep::More;
  };
  auto no = [&] {
    after = nullptr;
    return TStep::Done;
  };
  Joined_.clear();
  for (const char* k = tagEnd;;) {
    const char* stop = PlainRunEnd(k, end);
    Joined_.append(k, stop);
    if (stop == end) return more();
    if (*stop == '&') {
      char c = 0;
      const char* referenceEnd = ReadLiftableReference(stop, end, c);
      if (!referenceEnd) {
        const bool cut =
            end - stop < 12 && !std::memchr(stop, ';', static_cast<size_t>(end - stop));
        return cut ? more() : no();
      }
      Joined_ += c;
      k = referenceEnd;
      continue;
    }
    if (*stop != '<') return no();
    if (ClosedBy(name, stop, end, after) == TStep::More) return more();
    if (after) {
      content = Joined_;
      return TStep::Done;
    }
    if (end - stop < 4) return MayBegin(stop, end, "<!--") ? more() : no();
    if (std::memcmp(stop, "<!--", 4) != 0) return no();
    const char* comment = stop + 4;
    const size_t dashes = std::string_view(comment, static_cast<size_t>(end - comment)).find("--");
    if (dashes == std::string_view::npos) return more();
    const char* close = comment + dashes;
    if (close + 2 == end) return more();
    if (close[2] != '>') return no();
    for (const char* b = comment; b != close; ++b)
      if (!kLiftableBytes[static_cast<unsigned char>(*b)] && *b != '<' && *b != '&') return no();
    k = close + 3;
  }
}

TTrackPoints& TTrackLifter::Lift(const char* lt, std::string& out) {
  if (!HasPoints_) {
    HasPoints_ = true;
    Track_ = Lifted_.Tracks.size();
    TTrackPoints& points = Lifted_.Tracks.emplace_back(Context_);
    // Room ahead for what is left of the text, but all tracks together take
    // no more than the text's size; what a track leaves goes back at its end.
    TrackStart_ = Consumed_ + static_cast<uint64_t>(lt - Base_);
    const uint64_t room = std::min(TextBytes_ - std::min(TextBytes_, TrackStart_), RoomLeft_);
    Room_ = 0;
    if (room >= kReservedTrack) {
      RoomLeft_ -= room;
      Room_ = room;
      points.Reserve(static_cast<size_t>(room));
    }
    std::string mark = "<!--";
    mark += kLiftMark;
    mark += std::to_string(Track_);
    mark += "-->";
    Emit(mark.data(), mark.data() + mark.size(), out);
  }
  // Blanks alone between lifted children go.
  AfterLifted_ = true;
  GapOut_ = false;
  Gap_.clear();
  return Lifted_.Tracks[Track_];
}

void TTrackLifter::EndLifting(const char* at, std::string& out) {
  if (!Lifting_) return;
  Lifting_ = false;
  if (AfterLifted_) {
    out += Gap_;
    std::string().swap(Gap_);
    AfterLifted_ = GapOut_ = false;
  }
  if (!HasPoints_) return;
  const uint64_t used = Consumed_ + static_cast<uint64_t>(at - Base_) - TrackStart_;
  if (Room_ > used) RoomLeft_ += Room_ - used;
  Lifted_.Tracks[Track_].Trim();
}

void TTrackLifter::Emit(const char* p, const char* end, std::string& out) {
  if (p == end) return;
  if (!AfterLifted_ || GapOut_) {
    out.append(p, end);
  } else if (IsBlankRun(p, end)) {
    Gap_.append(p, end);
  } else {
    out += Gap_;
    Gap_.clear();
    GapOut_ = true;
    out.append(p, end);
  }
}

void TTrackLifter::Pass(const char* p, const char* end, std::string& out) {
  EndLifting(p, out);
  Mode_ = TMode::Passing;
  Emit(p, end, out);
}

const TTrackLifter::TDeclaration* TTrackLifter::LookUp(std::string_view prefix) const {
  const size_t last = Scope_.size() > kMaxNamespaceSearch ? Scope_.size() - kMaxNamespaceSearch : 0;
  for (size_t k = Scope_.size(); k > last; --k)
    if (Scope_[k - 1].Prefix == prefix) return &Scope_[k - 1];
  return nullptr;
}

}  // namespace marovel
