/*
 * Keeps the mode flag and the converter pointer in process-wide atomics, which the UTF-8 ShownText
 * reads at each call and the UTF-16 one reaches through it.
 */
#include "platform/shown_text.h"

#include <atomic>

#include "platform/code_page.h"

namespace lumo {

namespace {

std::atomic<bool> traditional{false};
std::atomic<TraditionalConverter> converter{nullptr};

bool AllAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

bool TraditionalShown() { return traditional.load(std::memory_order_acquire); }

void SetTraditionalShown(bool on) { traditional.store(on, std::memory_order_release); }

void SetTraditionalConverter(TraditionalConverter c) {
  converter.store(c, std::memory_order_release);
}

std::string ShownText(std::string_view text) {
  // Loaded once, so the pointer tested for null is the one called even if it is replaced
  // meanwhile.
  TraditionalConverter c = converter.load(std::memory_order_acquire);
  if (!TraditionalShown() || c == nullptr || AllAscii(text)) return std::string(text);
  return c(text);
}

std::u16string ShownText(std::u16string_view text) {
  // Tested here too, so that with the mode off the text skips the round trip through UTF-8.
  if (!TraditionalShown()) return std::u16string(text);
  return Utf8ToUtf16(ShownText(Utf16ToUtf8(text)));
}

}  // namespace lumo
