#pragma once
// A phrase fix list: corrections applied after a character table has
// converted a text, for phrases the table alone gets wrong (頭發 -> 頭髮).
//
// The list's text: line 1 "-1,-1,-1,-1,-1,-1" and line 2 a column header,
// both skipped; then one pair a line, "before,after", where the before-text
// is what the character table makes of a phrase and the after-text the
// right phrase, both in the target encoding. Lines end in LF or CR LF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

class FixList {
 public:
  // Parses `text` (up to its first NUL byte) whose double-byte characters
  // are those of `codePage` (936 or 950). A text of fewer than two lines
  // leaves the list as it was and gives false; any other text replaces the
  // list. Pairs whose after-text is longer than the before-text are left out.
  bool Parse(std::string_view text, int codePage);

  // Replaces, left to right, each phrase of text[0, length) that starts at
  // a character boundary and begins some before-text, with that pair's
  // after-text. Among the pairs starting with the same character the one
  // listed first wins, so a shorter pair listed before a longer one with
  // the same beginning hides it. The length never changes: an after-text
  // shorter than its before-text leaves the rest of the before-text after it.
  void Apply(unsigned char* text, size_t length) const;

  // Index entries (pairs loaded, duplicates of a before-text included).
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // The after-text stored for a before-text ("" when there is none).
  std::string_view Lookup(std::string_view before) const;

 private:
  struct Entry {
    uint32_t before, beforeLength;  // offsets into texts_
    uint32_t after, afterLength;    // the first listed after-text of `before`
    uint32_t line;                  // its place in the list
  };
  std::string_view Before(const Entry& e) const {
    return {texts_.data() + e.before, e.beforeLength};
  }
  std::string_view After(const Entry& e) const { return {texts_.data() + e.after, e.afterLength}; }
  uint16_t KeyOf(const unsigned char* text, size_t length) const;
  // The range of entries_ whose before-texts begin with `head` (2 to 4
  // bytes: the before-text itself when shorter than 4 bytes).
  std::pair<uint32_t, uint32_t> Group(const unsigned char* head, size_t n) const;
  void BuildIndex(std::vector<Entry> entries);

  int codePage_ = 0;
  std::string texts_;  // every before- and after-text, one after another
  // The entries grouped by their first four bytes (or their whole text
  // when shorter), in list order within a group, and an open-addressing
  // hash from a group's head to its range.
  std::vector<Entry> entries_;
  struct Slot {
    uint64_t head = 0;  // the head's bytes and length; 0: empty
    uint32_t first = 0, end = 0;
  };
  std::vector<Slot> slots_;
  // Per key (first byte, plus the second byte shifted left by 8 when the
  // first is a lead byte): which head lengths (bit n for n = 2, 3, 4) have
  // groups, so that most characters need no look-up at all.
  std::vector<uint8_t> headLengths_;
};

}  // namespace lumo
