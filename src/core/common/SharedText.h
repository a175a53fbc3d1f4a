// A text that copies share instead of duplicating, read like a constant
// string: every geometry of a placemark carries the placemark's description,
// which may be megabytes long while the geometries number tens of thousands,
// and a waypoint keeps the text of its point as comment and description.
//
// One pointer wide. The text, its length and a count of its holders stand in
// one heap block; the empty text and a few short texts that stand in every
// record ("0", "1", "Waypoint") need none. The text itself never changes:
// assigning gives the holder another text, so a holder that is edited never
// changes the others (copy on write). Holders may be copied and dropped on
// any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace marovel {

class TSharedText {
 public:
  TSharedText() = default;
  TSharedText(std::string_view text) : Text_(Make(text)) {}
  TSharedText(const std::string& text) : TSharedText(std::string_view(text)) {}
  TSharedText(const char* text) : TSharedText(std::string_view(text)) {}
  TSharedText(const TSharedText& other) : Text_(other.Text_) { Hold(Text_); }
  TSharedText(TSharedText&& other) noexcept : Text_(other.Text_) { other.Text_ = nullptr; }
  TSharedText& operator=(const TSharedText& other) {
    Hold(other.Text_);
    Drop(Text_);
    Text_ = other.Text_;
    return *this;
  }
  TSharedText& operator=(TSharedText&& other) noexcept {
    if (this != &other) {
      Drop(Text_);
      Text_ = other.Text_;
      other.Text_ = nullptr;
    }
    return *this;
  }
  TSharedText& operator=(std::string_view text) { return *this = TSharedText(text); }
  TSharedText& operator=(const std::string& text) { return *this = TSharedText(text); }
  TSharedText& operator=(const char* text) { return *this = TSharedText(text); }
  ~TSharedText() { Drop(Text_); }

  std::string_view view() const {
    return Text_ ? std::string_view(Chars(Text_), Text_->Size) : std::string_view();
  }
  // Always ends with a NUL.
  const char* c_str() const { return Text_ ? Chars(Text_) : ""; }
  const char* data() const { return c_str(); }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }
  operator std::string() const { return str(); }
  bool empty() const { return !Text_; }
  size_t size() const { return Text_ ? Text_->Size : 0; }
  // Whether both hold the same text object (not only equal texts).
  bool SharesWith(const TSharedText& other) const { return Text_ == other.Text_; }

  friend bool operator==(const TSharedText& a, const TSharedText& b) {
    return a.Text_ == b.Text_ || a.view() == b.view();
  }
  friend bool operator==(const TSharedText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const TSharedText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const TSharedText& a, const char* b) { return a.view() == b; }

 private:
  // The block: this head, then the text and a NUL. Holders 0 marks a text
  // that is never freed.
  struct THead {
    std::atomic<uint32_t> Holders;
    uint32_t Size;
  };
  template <size_t N>
  struct TStaticText;
  static const char* Chars(const THead* head) { return reinterpret_cast<const char*>(head + 1); }
  static const THead* Make(std::string_view text);
  static void Hold(const THead* head) {
    if (head && head->Holders.load(std::memory_order_relaxed) != 0)
      const_cast<THead*>(head)->Holders.fetch_add(1, std::memory_order_relaxed);
  }
  static void Drop(const THead* head) {
    if (head && head->Holders.load(std::memory_order_relaxed) != 0 &&
        const_cast<THead*>(head)->Holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
      Free(head);
  }
  static void Free(const THead* head);

  const THead* Text_ = nullptr;  // null for the empty text
};

// Field `field` (from 0) of a text of fields each ended by a NUL (the last
// one may end with the text); empty when the text has fewer fields.
std::string_view NulSeparatedField(std::string_view text, int field);

}  // namespace marovel
