#include "text/chinese_conversion.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/code_page.h"
#include "platform/message_box.h"
#include "resources/embedded.h"
#include "text/fix_list.h"

namespace lumo {

namespace {

// One direction: its character table's code space and its data.
struct Direction {
  unsigned char tableLeadFirst, tableLeadLast;  // leads the table covers
  int trailsPerLead;
  bool (*isTrail)(unsigned char);
  int (*trailIndex)(unsigned char);
  int targetCodePage;
  std::vector<unsigned char> table;  // empty when not loaded
  FixList fixes;
};

bool IsGbkTrail(unsigned char t) { return (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFE); }
int GbkTrailIndex(unsigned char t) { return t <= 0x7E ? t - 0x40 : t - 0x41; }
bool IsBig5Trail(unsigned char t) { return (t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE); }
int Big5TrailIndex(unsigned char t) { return t <= 0x7E ? t - 0x40 : t - 0x62; }

Direction gbkToBig5{0x81, 0xFE, 190, IsGbkTrail, GbkTrailIndex, kCodePageBig5, {}, {}};
Direction big5ToGbk{0xA1, 0xF9, 157, IsBig5Trail, Big5TrailIndex, kCodePageGbk, {}, {}};

void ShowMissing(const char* name) {
  ShowMessageBox(std::string("Could not open file ") + name + " !");
}

bool LoadTable(ResourceLookup lookup, const char* name, size_t size, Direction& d) {
  std::span<const unsigned char> data = lookup(name);
  if (data.empty()) {
    ShowMissing(name);
    d.table = {};
    return false;
  }
  // A block of the table's own size: a short resource leaves zeros, never
  // a read past its end.
  d.table.assign(size, 0);
  std::memcpy(d.table.data(), data.data(), std::min(size, data.size()));
  return true;
}

bool LoadFixes(ResourceLookup lookup, const char* name, Direction& d) {
  std::span<const unsigned char> data = lookup(name);
  if (data.empty()) {
    ShowMissing(name);
    d.fixes = FixList();
    return false;
  }
  d.fixes.Parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                d.targetCodePage);
  return true;
}

void Convert(Direction& d, unsigned char* text, size_t n) {
  if (d.table.empty()) return;
  // Table pass: pairs by the source encoding's byte ranges. A double-byte
  // character outside the table's leads (BIG5's user-defined area) is
  // stepped over whole, so its trail byte is never taken for a lead.
  for (size_t i = 0; i < n;) {
    unsigned char lead = text[i];
    if (lead >= 0x81 && lead <= 0xFE && i + 1 < n && d.isTrail(text[i + 1])) {
      if (lead >= d.tableLeadFirst && lead <= d.tableLeadLast) {
        size_t at = 2 * (static_cast<size_t>(lead - d.tableLeadFirst) * d.trailsPerLead +
                         d.trailIndex(text[i + 1]));
        text[i] = d.table[at];
        text[i + 1] = d.table[at + 1];
      }
      i += 2;
    } else {
      ++i;
    }
  }
  d.fixes.Apply(text, n);
}

size_t LengthOf(const char* text, size_t maxLength) {
  return maxLength == 0 ? std::strlen(text) : strnlen(text, maxLength);
}

}  // namespace

bool LoadConversionTables(ResourceLookup lookup) {
  if (lookup == nullptr) lookup = FindResource;
  bool all = LoadTable(lookup, kBig5ToGbkTableName, kBig5ToGbkTableSize, big5ToGbk);
  all = LoadTable(lookup, kGbkToBig5TableName, kGbkToBig5TableSize, gbkToBig5) && all;
  all = LoadFixes(lookup, kBig5ToGbkFixName, big5ToGbk) && all;
  all = LoadFixes(lookup, kGbkToBig5FixName, gbkToBig5) && all;
  return all;
}

void FreeConversionTables() {
  // Swapped with empty ones, so that their memory really goes (an
  // assignment of {} would keep it).
  std::vector<unsigned char>().swap(gbkToBig5.table);
  std::vector<unsigned char>().swap(big5ToGbk.table);
}

void GbkToBig5(char* text, size_t maxLength) {
  Convert(gbkToBig5, reinterpret_cast<unsigned char*>(text), LengthOf(text, maxLength));
}

void Big5ToGbk(char* text, size_t maxLength) {
  Convert(big5ToGbk, reinterpret_cast<unsigned char*>(text), LengthOf(text, maxLength));
}

void GbkToBig5(std::string& text) {
  Convert(gbkToBig5, reinterpret_cast<unsigned char*>(text.data()),
          strnlen(text.data(), text.size()));
}

void Big5ToGbk(std::string& text) {
  Convert(big5ToGbk, reinterpret_cast<unsigned char*>(text.data()),
          strnlen(text.data(), text.size()));
}

}  // namespace lumo
