// IniFile's text parser over arbitrary bytes, and the writer over what it
// made: never a crash; a section left unparsed reads, writes and parses
// as a parsed one. (No round-trip property holds in general: a key
// holding "=", or a quoted value, reads back differently by design.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  lumo::IniFile ini;
  ini.Parse(text.substr(0, text.find('\0')));
  for (const auto& [name, section] : ini.sections) {
    for (const auto& [key, value] : section) ini.GetInt(name, key, 0);
  }
  std::string written = ini.Text();
  lumo::IniFile again;
  again.Parse(written);
  // A section left unparsed reads and writes as a parsed one.
  if (!ini.sections.empty() && !ini.sections.begin()->first.empty()) {
    const std::string name = ini.sections.begin()->first;
    lumo::IniFile later;
    later.Parse(std::string(text.substr(0, text.find('\0'))), name);
    for (const auto& [key, value] : ini.sections.at(name)) {
      std::string out;
      if (!later.GetString(name, key, &out) || out != value) std::abort();
    }
    if (later.Text() != written) std::abort();
    later.ParseDeferred();
    if (later.sections != ini.sections) std::abort();
  }
  return 0;
}
