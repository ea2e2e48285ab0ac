#include "settings/ini_file.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/file_system.h"
#include "platform/mapped_file.h"

namespace lumo {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

size_t ReadWholeFile(const std::string& path, std::string* text) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return 0;
  std::string bytes;
  // The text gets the file's size at once (only a hint: the reading below
  // decides), so that a large file (a long playlist) is not copied into
  // ever larger texts as it grows.
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size < (uintmax_t{1} << 30)) bytes.reserve(static_cast<size_t>(size));
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, n);
  // A folder opens but reads nothing: treated like an empty file.
  size_t length = bytes.size();
  if (length == 0 && std::ferror(file.get())) return 0;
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

bool IniFile::Load(const std::string& path) {
  sections.clear();
  // A large file (a long playlist) is parsed where it lies, not copied:
  // its pages come in many at a time.
  constexpr size_t kMappedFrom = 64 * 1024;
  MappedFile mapped;
  if (mapped.Open(path, kMappedFrom)) {
    const std::string_view bytes = mapped.Bytes();
    Parse(bytes.substr(0, bytes.find('\0')));
    return true;
  }
  std::string text;
  if (ReadWholeFile(path, &text) == 0) return false;
  Parse(text);
  return true;
}

void IniFile::Parse(std::string_view text) {
  sections.clear();
  IniSection* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsLineEnd(text[pos])) ++pos;
    size_t end = pos;
    while (end < text.size() && !IsLineEnd(text[end])) ++end;
    std::string_view line = text.substr(pos, end - pos);
    pos = end;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // A repeated header continues the section of that name; its keys
      // join the earlier ones, the first of a repeated key still winning.
      current = &sections[std::string(line.substr(1, line.size() - 2))];
      continue;
    }
    if (current == nullptr || line.empty()) continue;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view value = line.substr(equals + 1);
    if (!value.empty() && value.front() == '"' && value.back() == '"') {
      value = value.size() == 1 ? std::string_view() : value.substr(1, value.size() - 2);
    }
    // The file keeps its keys in order: each one goes in at the end, without
    // a search (a repeated key is still not taken).
    current->emplace_hint(current->end(), std::string(line.substr(0, equals)), std::string(value));
  }
}

std::string IniFile::Text() const {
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
  // A failed write keeps the store modified, so a later save tries again.
  if (!ReplaceFileContents(path, Text())) return 0;
  modified = 0;
  return 1;
}

bool IniFile::GetString(const std::string& section, const std::string& key,
                        std::string* out) const {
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
  sections[section][key] = value;
  return 1;
}

int IniFile::SetInt(const std::string& section, const std::string& key, int value) {
  SetString(section, key, std::to_string(value));
  return value;
}

bool IniFile::ClearSection(const std::string& section) {
  auto s = sections.find(section);
  if (s == sections.end()) return false;
  s->second.clear();
  return true;
}

}  // namespace lumo
