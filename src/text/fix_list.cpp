#include "text/fix_list.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/code_page.h"

namespace lumo {

namespace {

// A set of delimiter bytes, looked up in one step.
class ByteSet {
 public:
  explicit ByteSet(std::string_view bytes)
      : single_(bytes.size() == 1 ? static_cast<unsigned char>(bytes[0]) : -1) {
    for (unsigned char c : bytes) in_[c] = true;
  }
  bool Has(char c) const { return in_[static_cast<unsigned char>(c)]; }
  // The one byte of a set of one, else -1.
  int Single() const { return single_; }

 private:
  bool in_[256] = {};
  int single_;
};

const ByteSet kComma(",");
const ByteSet kCommaOrLineEnd(",\r\n");
const ByteSet kLineEnd("\r\n");
const ByteSet kLineFeed("\n");

// Cuts a text into tokens the way the C library's strtok does: leading
// delimiters are skipped, a token ends at the next delimiter, and the
// delimiter that ends a token is consumed with it.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  std::optional<std::string_view> Next(const ByteSet& delimiters) {
    while (pos_ < text_.size() && delimiters.Has(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return std::nullopt;
    size_t end = pos_;
    if (delimiters.Single() >= 0) {
      const void* at = std::memchr(text_.data() + pos_, delimiters.Single(), text_.size() - pos_);
      end = at ? static_cast<const char*>(at) - text_.data() : text_.size();
    } else {
      while (end < text_.size() && !delimiters.Has(text_[end])) ++end;
    }
    std::string_view token = text_.substr(pos_, end - pos_);
    pos_ = end < text_.size() ? end + 1 : end;
    return token;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// Appends `text` to `out` without the bytes of `drop`; returns the length added.
uint32_t AppendWithout(std::string& out, std::string_view text, const ByteSet& drop) {
  size_t before = out.size();
  for (char c : text) {
    if (!drop.Has(c)) out.push_back(c);
  }
  return static_cast<uint32_t>(out.size() - before);
}

// A group's head as one number: up to four bytes and the length.
uint64_t HeadOf(const unsigned char* text, size_t n) {
  uint64_t head = n;
  for (size_t i = 0; i < n; ++i) head |= static_cast<uint64_t>(text[i]) << (8 * i + 8);
  return head;
}

size_t SlotOf(uint64_t head, size_t mask) {
  return static_cast<size_t>((head * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

uint16_t FixList::KeyOf(const unsigned char* text, size_t length) const {
  if (length == 0) return 0;
  if (IsLeadByte(codePage_, text[0])) {
    return static_cast<uint16_t>(text[0] | (length > 1 ? text[1] << 8 : 0));
  }
  return text[0];
}

bool FixList::Parse(std::string_view text, int codePage) {
  text = text.substr(0, text.find('\0'));
  Tokenizer tokens(text);
  if (!tokens.Next(kLineFeed) || !tokens.Next(kLineFeed)) return false;  // the two header lines

  codePage_ = codePage;
  // The texts are kept where they stand in a copy of the list; a
  // before-text that holds line-end bytes (a line without its comma joins
  // the next one) is stored again without them after the copy.
  texts_.assign(text);
  auto offsetOf = [&](std::string_view token) {
    return static_cast<uint32_t>(token.data() - text.data());
  };
  std::vector<Entry> entries;
  while (true) {
    std::optional<std::string_view> before = tokens.Next(kComma);
    if (!before) break;
    std::optional<std::string_view> after = tokens.Next(kCommaOrLineEnd);
    if (!after) break;
    // The line end of the previous pair starts this token: step over it.
    while (!before->empty() && kLineEnd.Has(before->front())) before->remove_prefix(1);
    Entry e;
    if (std::any_of(before->begin(), before->end(), [](char c) { return kLineEnd.Has(c); })) {
      e.before = static_cast<uint32_t>(texts_.size());
      e.beforeLength = AppendWithout(texts_, *before, kLineEnd);
    } else {
      e.before = offsetOf(*before);
      e.beforeLength = static_cast<uint32_t>(before->size());
    }
    e.after = offsetOf(*after);  // a token never holds its own delimiters
    e.afterLength = static_cast<uint32_t>(after->size());
    e.line = static_cast<uint32_t>(entries.size());
    if (e.beforeLength == 0 || e.afterLength > e.beforeLength) continue;
    entries.push_back(e);
  }
  BuildIndex(std::move(entries));
  return true;
}

void FixList::BuildIndex(std::vector<Entry> entries) {
  // Groups by head in one pass over a hash of heads, then a counting sort
  // by group, which keeps the list order within a group.
  size_t capacity = 16;
  while (capacity < entries.size() * 2) capacity *= 2;
  slots_.assign(capacity, Slot());
  headLengths_.assign(0x10000, 0);
  std::vector<uint32_t> slotOf(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    auto text = reinterpret_cast<const unsigned char*>(texts_.data() + e.before);
    uint64_t head = HeadOf(text, std::min<uint32_t>(e.beforeLength, 4));
    size_t s = SlotOf(head, capacity - 1);
    while (slots_[s].head != 0 && slots_[s].head != head) s = (s + 1) & (capacity - 1);
    if (slots_[s].head == 0) {
      slots_[s].head = head;
      headLengths_[KeyOf(text, e.beforeLength)] |= static_cast<uint8_t>(1u << (head & 0xFF));
    }
    ++slots_[s].end;  // the group's size for now
    slotOf[i] = static_cast<uint32_t>(s);
  }
  uint32_t next = 0;
  for (Slot& slot : slots_) {
    slot.first = next;
    next += slot.end;
    slot.end = slot.first;  // filled below
  }
  entries_.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    Slot& slot = slots_[slotOf[i]];
    Entry e = entries[i];
    // A repeated before-text keeps the after-text of its first line;
    // equal before-texts share a group, which is short.
    for (uint32_t earlier = slot.first; earlier < slot.end; ++earlier) {
      if (Before(entries_[earlier]) == Before(e)) {
        e.after = entries_[earlier].after;
        e.afterLength = entries_[earlier].afterLength;
        break;
      }
    }
    entries_[slot.end++] = e;
  }
}

std::pair<uint32_t, uint32_t> FixList::Group(const unsigned char* head, size_t n) const {
  uint64_t h = HeadOf(head, n);
  size_t mask = slots_.size() - 1;
  for (size_t s = SlotOf(h, mask); slots_[s].head != 0; s = (s + 1) & mask) {
    if (slots_[s].head == h) return {slots_[s].first, slots_[s].end};
  }
  return {0, 0};
}

std::string_view FixList::Lookup(std::string_view before) const {
  if (entries_.empty() || before.empty()) return {};
  auto text = reinterpret_cast<const unsigned char*>(before.data());
  auto [first, end] = Group(text, std::min<size_t>(before.size(), 4));
  for (uint32_t e = first; e < end; ++e) {
    if (Before(entries_[e]) == before) return After(entries_[e]);
  }
  return {};
}

void FixList::Apply(unsigned char* text, size_t length) const {
  if (entries_.empty()) return;
  size_t i = 0;
  while (i < length) {
    if (!IsLeadByte(codePage_, text[i])) {
      ++i;
      continue;
    }
    uint8_t heads = headLengths_[KeyOf(text + i, length - i)];
    // The first listed pair whose before-text starts here: within each
    // group the first match, then the one listed earliest of the groups.
    const Entry* best = nullptr;
    for (size_t n = 2; n <= 4 && heads != 0; ++n) {
      if (!(heads & (1u << n)) || n > length - i) continue;
      auto [first, end] = Group(text + i, n);
      for (uint32_t e = first; e < end; ++e) {
        const Entry& entry = entries_[e];
        if (entry.beforeLength <= length - i &&
            std::memcmp(text + i, texts_.data() + entry.before, entry.beforeLength) == 0) {
          if (best == nullptr || entry.line < best->line) best = &entry;
          break;
        }
      }
    }
    size_t step = 2;
    if (best != nullptr) {
      std::string_view after = After(*best);
      std::memcpy(text + i, after.data(), after.size());
      step = after.size();
    }
    i += step;
  }
}

}  // namespace lumo
