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
#include <map>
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
    std::string before;
    std::string after;  // fixMap_'s after-text for `before`
  };
  uint16_t KeyOf(const unsigned char* text, size_t length) const;
  void BuildIndex(std::vector<std::pair<uint16_t, std::string>> pairs);

  int codePage_ = 0;
  // FixIndex: the before-texts grouped by key (first byte, plus the second
  // byte shifted left by 8 when the first is a lead byte), in file order
  // within a key; keyStart_[k] .. keyStart_[k + 1] are key k's entries.
  std::vector<Entry> entries_;
  std::vector<uint32_t> keyStart_;
  // FixMap: before-text to after-text; the first line of a before-text wins.
  std::map<std::string, std::string, std::less<>> fixMap_;
};

}  // namespace lumo
