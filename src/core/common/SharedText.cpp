/*
 * Creates and frees the heap blocks behind shared texts, and cuts single fields out of
 * NUL-separated text. A new heap block starts with one holder, and Free runs when the last one
 * drops it. The static blocks have a holder count of 0, which Hold and Drop leave untouched, so
 * they never reach Free.
 */
#include "common/SharedText.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace marovel {

// Texts that never go: their blocks are static.
template <size_t N>
struct TSharedText::TStaticText {
  THead Head;
  char Chars[N];
};

const TSharedText::THead* TSharedText::Make(std::string_view text) {
  if (text.empty()) return nullptr;
  static TStaticText<2> zero{{{0}, 1}, "0"};
  static TStaticText<2> one{{{0}, 1}, "1"};
  static TStaticText<9> waypoint{{{0}, 8}, "Waypoint"};
  // Chars reads from head + 1, so no padding may stand between a static head and its characters.
  static_assert(offsetof(TStaticText<2>, Chars) == sizeof(THead));
  static_assert(offsetof(TStaticText<9>, Chars) == sizeof(THead));
  if (text.size() <= 8) {
    if (text == "0") return &zero.Head;
    if (text == "1") return &one.Head;
    if (text == "Waypoint") return &waypoint.Head;
  }
  if (text.size() >= UINT32_MAX) throw std::bad_alloc();
  void* block = ::operator new(sizeof(THead) + text.size() + 1);
  THead* head = ::new (block) THead{{1}, static_cast<uint32_t>(text.size())};
  char* chars = reinterpret_cast<char*>(head + 1);
  std::memcpy(chars, text.data(), text.size());
  chars[text.size()] = '\0';
  return head;
}

void TSharedText::Free(const THead* head) {
  head->~THead();
  ::operator delete(const_cast<THead*>(head));
}

std::string_view NulSeparatedField(std::string_view text, int field) {
  for (int f = 0; f < field; ++f) {
    const size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return {};
    text.remove_prefix(nul + 1);
  }
  // Without a further NUL, find gives npos and substr takes the whole rest.
  return text.substr(0, text.find('\0'));
}

}  // namespace marovel
