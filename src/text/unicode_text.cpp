#include "text/unicode_text.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "platform/code_page.h"

namespace lumo {

namespace {

// Expected continuation bytes after a lead byte, -1 for a byte that cannot
// start a sequence.
int ContinuationCount(unsigned char b) {
  if (b < 0x80) return 0;
  if (b <= 0xBF) return -1;
  if (b <= 0xDF) return 1;
  if (b <= 0xEF) return 2;
  if (b <= 0xF7) return 3;
  if (b <= 0xFB || b >= 0xFE) return 4;
  return 5;  // 0xFC, 0xFD
}

bool HasCharOutside(int codePage, const char16_t* text, size_t count) {
  std::string out;
  return count != 0 && !Utf16ToCodePage(std::u16string_view(text, count), codePage, &out);
}

// A ring of `Slots` buffers of `Units` elements each, one per thread.
template <typename Char, size_t Slots, size_t Units>
class Ring {
 public:
  // The next slot, filled with `text` cut to fit and NUL-terminated.
  const Char* Store(std::basic_string_view<Char> text) {
    auto& slot = slots_[next_];
    next_ = (next_ + 1) % Slots;
    slot.fill(Char());
    std::copy(text.begin(), text.end(), slot.begin());
    return slot.data();
  }

 private:
  std::array<std::array<Char, Units>, Slots> slots_{};
  size_t next_ = 0;
};

// Allocated on a thread's first use, so threads that never convert pay nothing.
template <typename RingType>
RingType& ThreadRing() {
  thread_local std::unique_ptr<RingType> ring;
  if (!ring) ring = std::make_unique<RingType>();
  return *ring;
}

// At most `units` UTF-16 units without splitting a surrogate pair.
std::u16string_view FitUtf16(std::u16string_view text, size_t units) {
  if (text.size() <= units) return text;
  if (units > 0 && (text[units - 1] & 0xFC00) == 0xD800) --units;
  return text.substr(0, units);
}

}  // namespace

bool IsUtf8(std::string_view text) {
  int expected = 0;
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b == 0) break;
    if (expected != 0) {
      if ((b & 0xC0) != 0x80) return false;
      --expected;
      continue;
    }
    expected = ContinuationCount(b);
    if (expected < 0) return false;
  }
  return expected == 0;
}

bool HasCharOutside950(const char16_t* text, size_t count) {
  return HasCharOutside(kCodePageBig5, text, count);
}

bool HasCharOutside936(const char16_t* text, size_t count) {
  return HasCharOutside(kCodePageGbk, text, count);
}

const char16_t* AnsiToWide(const char* text) {
  using R = Ring<char16_t, kAnsiToWideSlots, kAnsiToWideSlotUnits>;
  return ThreadRing<R>().Store(FitUtf16(AnsiToUtf16(text), kAnsiToWideSlotUnits - 1));
}

const char* GbkToUtf8(const char* text) {
  using R = Ring<char, kGbkToUtf8Slots, kGbkToUtf8SlotBytes>;
  std::string utf8;
  ConvertCodePage(kCodePageGbk, kCodePageUtf8, text, &utf8);
  return ThreadRing<R>().Store(CutAtCharBoundary(utf8, kGbkToUtf8SlotBytes - 1, kCodePageUtf8));
}

const char16_t* Utf8ToWide(const char* text) {
  using R = Ring<char16_t, kUtf8ToWideSlots, kUtf8ToWideSlotUnits>;
  return ThreadRing<R>().Store(FitUtf16(Utf8ToUtf16(text), kUtf8ToWideSlotUnits - 1));
}

}  // namespace lumo
