#include "settings/ini_file.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/file_system.h"
#include "platform/input_file.h"
#include "platform/mapped_file.h"

namespace lumo {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// A line of a section as key and value, the value's enclosing quotes taken
// off; false for a line without "=".
bool SplitLine(std::string_view line, std::string_view* key, std::string_view* value) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  *key = line.substr(0, equals);
  *value = line.substr(equals + 1);
  if (!value->empty() && value->front() == '"' && value->back() == '"') {
    *value = value->size() == 1 ? std::string_view() : value->substr(1, value->size() - 2);
  }
  return true;
}

// Calls `line` with each non-empty line of `text`.
template <typename LineFn>
void ForEachLine(std::string_view text, LineFn line) {
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsLineEnd(text[pos])) ++pos;
    size_t end = pos;
    while (end < text.size() && !IsLineEnd(text[end])) ++end;
    if (end > pos) line(text.substr(pos, end - pos), pos);
    pos = end;
  }
}

}  // namespace

// The text a deferred section's lines lie in, and where they lie.
struct IniFile::Deferred {
  std::string name;
  MappedFile mapped;  // the file, when it was mapped
  std::string text;   // else its bytes
  std::vector<std::string_view> pieces;  // the lines after each of its headers

  // Calls `visit` with the key and value of each of its lines, in order.
  template <typename VisitFn>
  void VisitLines(VisitFn visit) const {
    for (std::string_view piece : pieces) {
      ForEachLine(piece, [&](std::string_view line, size_t) {
        std::string_view key, value;
        if (SplitLine(line, &key, &value)) visit(key, value);
      });
    }
  }
};

size_t ReadWholeFile(const std::string& path, std::string* text) {
  std::string bytes;
  if (!ReadFileBytes(path, &bytes, kMostIniFileBytes)) return 0;
  size_t length = bytes.size();
  size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  *text = std::move(bytes);
  return length;
}

int WriteWholeFile(std::string_view text, const std::string& path) {
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) return 0;
  size_t written = text.empty() ? 0 : std::fwrite(text.data(), 1, text.size(), file.get());
  int closed = std::fclose(file.release());
  return written == text.size() && closed == 0 ? 1 : 0;
}

bool IniFile::Load(const std::string& path, const std::string& deferred) {
  auto kept = std::make_shared<Deferred>();
  kept->name = deferred;
  // A large file (a long playlist) is parsed where it lies, not copied:
  // its pages come in many at a time.
  constexpr size_t kMappedFrom = 64 * 1024;
  std::string_view bytes;
  if (kept->mapped.Open(path, kMappedFrom) && kept->mapped.Bytes().size() <= kMostIniFileBytes) {
    bytes = kept->mapped.Bytes();
    bytes = bytes.substr(0, bytes.find('\0'));
  } else if (ReadWholeFile(path, &kept->text) != 0) {
    bytes = kept->text;
  } else {
    sections.clear();
    deferred_.reset();
    return false;
  }
  Fill(std::move(kept), bytes);
  return true;
}

void IniFile::Parse(std::string_view text) {
  sections.clear();
  deferred_.reset();
  ParseText(text, nullptr);
}

void IniFile::Parse(std::string text, const std::string& deferred) {
  auto kept = std::make_shared<Deferred>();
  kept->name = deferred;
  kept->text = std::move(text);
  const std::string_view bytes = kept->text;
  Fill(std::move(kept), bytes);
}

void IniFile::Fill(std::shared_ptr<Deferred> kept, std::string_view text) {
  sections.clear();
  deferred_.reset();
  ParseText(text, kept->name.empty() ? nullptr : kept.get());
  if (!kept->pieces.empty()) deferred_ = std::move(kept);
}

void IniFile::ParseText(std::string_view text, Deferred* deferred) {
  IniSection* current = nullptr;
  // Where the deferred section's current piece began, while in it.
  size_t pieceStart = std::string_view::npos;
  auto endPiece = [&](size_t at) {
    if (pieceStart == std::string_view::npos) return;
    deferred->pieces.push_back(text.substr(pieceStart, at - pieceStart));
    pieceStart = std::string_view::npos;
  };
  ForEachLine(text, [&](std::string_view line, size_t at) {
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      endPiece(at);
      // A repeated header continues the section of that name; its keys
      // join the earlier ones, the first of a repeated key still winning.
      const std::string_view name = line.substr(1, line.size() - 2);
      current = &sections[std::string(name)];
      if (deferred != nullptr && name == deferred->name) {
        pieceStart = at + line.size();
        current = nullptr;
      }
      return;
    }
    std::string_view key, value;
    if (current == nullptr || !SplitLine(line, &key, &value)) return;
    // The file keeps its keys in order: each one goes in at the end, without
    // a search (a repeated key is still not taken).
    current->emplace_hint(current->end(), std::string(key), std::string(value));
  });
  endPiece(text.size());
}

bool IniFile::IsDeferred(const std::string& section) const {
  return deferred_ && deferred_->name == section;
}

void IniFile::ParseDeferred() {
  if (!deferred_) return;
  const std::shared_ptr<const Deferred> kept = std::move(deferred_);
  deferred_.reset();
  IniSection& section = sections[kept->name];
  kept->VisitLines([&section](std::string_view key, std::string_view value) {
    section.emplace_hint(section.end(), std::string(key), std::string(value));
  });
}

void IniFile::VisitSection(
    const std::string& section,
    const std::function<void(std::string_view key, std::string_view value)>& visit) const {
  if (IsDeferred(section)) {
    deferred_->VisitLines(visit);
    return;
  }
  auto s = sections.find(section);
  if (s == sections.end()) return;
  for (const auto& [key, value] : s->second) visit(key, value);
}

std::string IniFile::Text() const {
  if (deferred_) {
    IniFile whole = *this;
    whole.ParseDeferred();
    return whole.Text();
  }
  std::string text;
  for (const auto& [name, section] : sections) {
    text += '[';
    text += name;
    text += "]\r\n";
    for (const auto& [key, value] : section) {
      text += key;
      text += '=';
      text += value;
      text += "\r\n";
    }
    text += "\r\n";
  }
  return text;
}

int IniFile::Save(const std::string& path) {
  if (modified == 0) return 1;
  ParseDeferred();
  // A failed write keeps the store modified, so a later save tries again.
  if (!ReplaceFileContents(path, Text())) return 0;
  modified = 0;
  return 1;
}

bool IniFile::GetString(const std::string& section, const std::string& key,
                        std::string* out) const {
  if (IsDeferred(section)) {
    bool found = false;
    VisitSection(section, [&](std::string_view k, std::string_view value) {
      if (!found && k == key) {
        out->assign(value);
        found = true;
      }
    });
    return found;
  }
  auto s = sections.find(section);
  if (s == sections.end()) return false;
  auto k = s->second.find(key);
  if (k == s->second.end()) return false;
  *out = k->second;
  return true;
}

bool FitsOnALine(std::string_view text) {
  return text.find_first_of("\r\n") == std::string_view::npos;
}

int ParseIntLikeAtoi(std::string_view text) {
  size_t i = 0;
  auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int IniFile::GetInt(const std::string& section, const std::string& key, int def) const {
  std::string text;
  if (!GetString(section, key, &text)) return def;
  return ParseIntLikeAtoi(text);
}

int IniFile::SetString(const std::string& section, const std::string& key,
                       const std::string& value) {
  if (IsDeferred(section)) ParseDeferred();
  sections[section][key] = value;
  return 1;
}

int IniFile::SetInt(const std::string& section, const std::string& key, int value) {
  SetString(section, key, std::to_string(value));
  return value;
}

bool IniFile::ClearSection(const std::string& section) {
  if (IsDeferred(section)) deferred_.reset();
  auto s = sections.find(section);
  if (s == sections.end()) return false;
  s->second.clear();
  return true;
}

}  // namespace lumo
