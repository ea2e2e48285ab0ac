// IniFile's text parser over arbitrary bytes, and the writer over what it
// made: never a crash. (No round-trip property holds in general: a key
// holding "=", or a quoted value, reads back differently by design.)
#include <cstddef>
#include <cstdint>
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
  return 0;
}
