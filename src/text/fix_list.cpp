#include "text/fix_list.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/code_page.h"

namespace lumo {

namespace {

// Cuts a text into tokens the way the C library's strtok does: leading
// delimiters are skipped, a token ends at the next delimiter, and the
// delimiter that ends a token is consumed with it.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  std::optional<std::string_view> Next(std::string_view delimiters) {
    while (pos_ < text_.size() && delimiters.find(text_[pos_]) != std::string_view::npos) ++pos_;
    if (pos_ >= text_.size()) return std::nullopt;
    size_t end = text_.find_first_of(delimiters, pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view token = text_.substr(pos_, end - pos_);
    pos_ = end < text_.size() ? end + 1 : end;
    return token;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

std::string WithoutBytes(std::string_view text, std::string_view drop) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (drop.find(c) == std::string_view::npos) out.push_back(c);
  }
  return out;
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
  if (!tokens.Next("\n") || !tokens.Next("\n")) return false;  // the two header lines

  codePage_ = codePage;
  fixMap_.clear();
  std::vector<std::pair<uint16_t, std::string>> pairs;
  while (true) {
    std::optional<std::string_view> before = tokens.Next(",");
    if (!before) break;
    std::optional<std::string_view> after = tokens.Next(",\r\n");
    if (!after) break;
    std::string b = WithoutBytes(*before, "\r\n");
    std::string a = WithoutBytes(*after, ",\r\n");
    if (b.empty() || a.size() > b.size()) continue;
    uint16_t key = KeyOf(reinterpret_cast<const unsigned char*>(b.data()), b.size());
    fixMap_.emplace(b, std::move(a));  // keeps the first line's after-text
    pairs.emplace_back(key, std::move(b));
  }
  BuildIndex(std::move(pairs));
  return true;
}

void FixList::BuildIndex(std::vector<std::pair<uint16_t, std::string>> pairs) {
  // A stable sort by key keeps the file order among equal keys.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  entries_.clear();
  entries_.reserve(pairs.size());
  keyStart_.assign(0x10000 + 1, 0);
  for (auto& [key, before] : pairs) {
    ++keyStart_[key + 1];
    std::string after = fixMap_.find(before)->second;
    entries_.push_back({std::move(before), std::move(after)});
  }
  for (size_t k = 1; k < keyStart_.size(); ++k) keyStart_[k] += keyStart_[k - 1];
}

std::string_view FixList::Lookup(std::string_view before) const {
  auto it = fixMap_.find(before);
  return it == fixMap_.end() ? std::string_view() : std::string_view(it->second);
}

void FixList::Apply(unsigned char* text, size_t length) const {
  if (entries_.empty()) return;
  size_t i = 0;
  while (i < length) {
    if (!IsLeadByte(codePage_, text[i])) {
      ++i;
      continue;
    }
    uint16_t key = KeyOf(text + i, length - i);
    size_t step = 2;
    for (uint32_t e = keyStart_[key]; e < keyStart_[key + 1]; ++e) {
      const std::string& before = entries_[e].before;
      if (before.size() <= length - i && std::memcmp(text + i, before.data(), before.size()) == 0) {
        const std::string& after = entries_[e].after;
        std::memcpy(text + i, after.data(), after.size());
        step = after.size();
        break;
      }
    }
    i += step;
  }
}

}  // namespace lumo
