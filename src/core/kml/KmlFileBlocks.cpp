#include "kml/KmlFileBlocks.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "kml/TextDecode.h"

namespace marovel {

namespace {

// Where a UTF-8 sequence that the last bytes of p leave unfinished starts
// (n when none is): those bytes wait for the next block.
size_t CompleteUtf8(const char* p, size_t n) {
  size_t j = n;
  while (j > 0 && n - j < 3 && (static_cast<unsigned char>(p[j - 1]) & 0xC0) == 0x80) --j;
  if (j == 0) return n;
  const unsigned lead = static_cast<unsigned char>(p[j - 1]);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return lead < 0xF8 && n - (j - 1) < length ? j - 1 : n;
}

// Whether the "k" at a[i] ends "<Track", "<track", ":Track" or ":track", the
// marks of a recorded track that LiftTrackPoints looks for.
bool EndsTrackName(const char* a, size_t i) {
  return i >= 5 && a[i - 1] == 'c' && a[i - 2] == 'a' && a[i - 3] == 'r' &&
         (a[i - 4] == 'T' || a[i - 4] == 't') && (a[i - 5] == '<' || a[i - 5] == ':');
}

}  // namespace

TKmlFileBlocks::TKmlFileBlocks(const TReadOnlyFile& file, int form, bool codePage,
                               TTrackLifter* lifter, IWorkFeedback* progress,
                               std::chrono::milliseconds interval, size_t block)
    : File_(file),
      Source_(file, form, codePage, block),
      Block_(std::max<size_t>(block, 1)),
      Lifter_(lifter),
      Progress_(progress),
      Interval_(interval),
      LongText_(std::max<uint64_t>(kLongText, file.Size() / 8)) {}

int TKmlFileBlocks::Read(char* buffer, int len) {
  if (Stopped()) return -1;
  // The first piece holds the 4 bytes the parser tells an encoding from.
  // Every piece is as long as the parser asks for, up to kPiece, where the
  // text has that much: libxml2 misreads a run of characters of several
  // bytes that comes in pieces of a few dozen bytes.
  const size_t asked = std::min(static_cast<size_t>(std::max(len, 0)), kPiece);
  const size_t least = std::max<size_t>(Given_ == 0 && Pending_.empty() ? 4 : 1, asked);
  while (Approved_ - Given_ < least && !End_)
    if (!Fill()) return -1;
  const size_t n = std::min(Approved_ - Given_, static_cast<size_t>(std::max(len, 0)));
  std::memcpy(buffer, Pending_.data() + Given_, n);
  Given_ += n;
  return static_cast<int>(n);
}

TKmlFileBlocks::TProgressMark TKmlFileBlocks::ProgressMark() const {
  return {Told_, LastTold_, std::max(Floor_, Source_.FileOffset())};
}

void TKmlFileBlocks::ContinueProgress(const TProgressMark& earlier) {
  Told_ = earlier.Told;
  LastTold_ = earlier.LastTold;
  Floor_ = earlier.Floor;
}

bool TKmlFileBlocks::TellProgress() {
  if (!Progress_) return true;
  const auto now = std::chrono::steady_clock::now();
  if (Told_ && now - LastTold_ < Interval_) return true;
  Told_ = true;
  LastTold_ = now;
  const uint64_t total = File_.Size();
  if (Progress_->ShowProgress(std::min(std::max(Source_.FileOffset(), Floor_), total), total))
    return true;
  Stop_ = TStop::Cancelled;
  return false;
}

bool TKmlFileBlocks::Fill() {
  if (!TellProgress()) return false;
  Raw_.resize(Carried_ + Block_);
  const int64_t got = Source_.Read(Raw_.data() + Carried_, Block_);
  if (got < 0) {
    Stop_ = TStop::ReadFailed;
    return false;
  }
  End_ = got == 0;
  const size_t size = Carried_ + static_cast<size_t>(got);
  const size_t cut = End_ ? size : CompleteUtf8(Raw_.data(), size);
  const std::string_view bytes(Raw_.data(), cut);
  // Decoded text is well-formed UTF-8; U+FFFD in it stands for what could
  // not be decoded.
  if (Source_.AsIs() && !IsCleanUtf8(bytes)) {
    Stop_ = TStop::NotUtf8;
    return false;
  }
  if (!High_)
    High_ = std::any_of(bytes.begin(), bytes.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (Lifter_ && !Lifting_ && HasTrack(Raw_.data(), cut)) {
    // Lifted from here on when the parser has had nothing yet.
    if (!First_) {
      Stop_ = TStop::Tracks;
      return false;
    }
    Lifting_ = true;
  }
  First_ = false;
  if (Given_ > 0) {
    Pending_.erase(0, Given_);
    Approved_ -= Given_;
    Given_ = 0;
  }
  const size_t before = Pending_.size();
  if (Lifting_) {
    Normal_.clear();
    AppendNormalized(Raw_.data(), cut, Normal_);
    Lifter_->Add(Normal_, End_, Pending_);
  } else {
    AppendNormalized(Raw_.data(), cut, Pending_);
  }
  const std::string_view added = std::string_view(Pending_).substr(before);
  const size_t lt = added.rfind('<');
  Stretch_ = lt == std::string_view::npos ? Stretch_ + added.size() : added.size() - lt - 1;
  if (Stretch_ >= LongText_ && !InsideCollected_) {
    Stop_ = TStop::LongText;
    return false;
  }
  std::memmove(Raw_.data(), Raw_.data() + cut, size - cut);
  Carried_ = size - cut;
  // A construct left open is checked again once the text after it has
  // doubled, so that a long one costs no more than a few scans of it.
  if (End_ || Pending_.size() - Approved_ >= Wanted_) {
    const size_t scanned = Bounds_.Scan(std::string_view(Pending_).substr(Approved_), End_);
    if (scanned == TMarkupBounds::kRefused) {
      Stop_ = TStop::Refused;
      return false;
    }
    Approved_ += scanned;
    Wanted_ = 2 * (Pending_.size() - Approved_);
  }
  return true;
}

void TKmlFileBlocks::ReadRest() {
  if (!Source_.AsIs() || !High_ || (Stop_ != TStop::None && Stop_ != TStop::Refused)) return;
  while (!End_) {
    if (!TellProgress()) return;
    Raw_.resize(Carried_ + Block_);
    const int64_t got = Source_.Read(Raw_.data() + Carried_, Block_);
    if (got < 0) {
      Stop_ = TStop::ReadFailed;
      return;
    }
    End_ = got == 0;
    const size_t size = Carried_ + static_cast<size_t>(got);
    const size_t cut = End_ ? size : CompleteUtf8(Raw_.data(), size);
    if (!IsCleanUtf8(std::string_view(Raw_.data(), cut))) {
      Stop_ = TStop::NotUtf8;
      return;
    }
    std::memmove(Raw_.data(), Raw_.data() + cut, size - cut);
    Carried_ = size - cut;
  }
}

// Line breaks as NormalizeLineBreaks makes them: CR LF and CR become LF, and
// an LF at the very end of the text goes.
void TKmlFileBlocks::AppendNormalized(const char* p, size_t n, std::string& to) {
  if (n != 0 && SkipLf_) {
    SkipLf_ = false;
    if (*p == '\n') {
      ++p;
      --n;
    }
  }
  if (n == 0) return;
  if (HeldLf_) {
    to.push_back('\n');
    HeldLf_ = false;
  }
  const size_t start = to.size();
  to.append(p, n);
  char* q = to.data();
  const size_t end = to.size();
  if (const void* cr = std::memchr(q + start, '\r', n)) {
    size_t r = static_cast<size_t>(static_cast<const char*>(cr) - q);
    size_t w = r;
    while (r < end) {
      char c = q[r++];
      if (c == '\r') {
        c = '\n';
        if (r == end)
          SkipLf_ = true;
        else if (q[r] == '\n')
          ++r;
      }
      q[w++] = c;
    }
    to.resize(w);
  }
  if (to.back() == '\n') {
    to.pop_back();
    HeldLf_ = true;
  }
}

bool TKmlFileBlocks::HasTrack(const char* p, size_t n) {
  // Where the last block and this one meet.
  char joint[10];
  std::memcpy(joint, Tail_, TailSize_);
  const size_t head = std::min<size_t>(n, 5);
  std::memcpy(joint + TailSize_, p, head);
  for (size_t i = 5; i < TailSize_ + head; ++i)
    if (joint[i] == 'k' && EndsTrackName(joint, i)) return true;
  for (size_t i = 5; i < n;) {
    const void* k = std::memchr(p + i, 'k', n - i);
    if (!k) break;
    i = static_cast<size_t>(static_cast<const char*>(k) - p);
    if (EndsTrackName(p, i)) return true;
    ++i;
  }
  // The last 5 bytes so far.
  const size_t all = TailSize_ + n;
  const size_t keep = std::min<size_t>(all, 5);
  char last[5];
  for (size_t k = 0; k < keep; ++k) {
    const size_t at = all - keep + k;
    last[k] = at < TailSize_ ? Tail_[at] : p[at - TailSize_];
  }
  std::memcpy(Tail_, last, keep);
  TailSize_ = keep;
  return false;
}

}  // namespace marovel
