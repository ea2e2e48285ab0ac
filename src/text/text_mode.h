#pragma once
// The text mode: whether Chinese texts are shown in simplified or
// traditional characters. The setting "TextMode" is "auto" (the listener's
// language decides), "simplified" or "traditional". Auto is traditional
// when the locale's language is Chinese with a traditional territory or
// script (zh_TW, zh_HK, zh_MO, zh_Hant) or the code page is 950.
//
// The conversions work on Unicode (UTF-8) text with the GBK <-> BIG5
// character tables and phrase fixes of chinese_conversion.h (loaded
// first): each character the source code page holds is converted, every
// other character stays as it is.
#include <string>
#include <string_view>

namespace lumo {

enum class TextMode { kAuto, kSimplified, kTraditional };

// The setting's word for a mode and back ("auto" for anything unknown).
const char* TextModeName(TextMode mode);
TextMode TextModeNamed(std::string_view name);

// Whether `mode` shows traditional characters for a listener whose locale
// is `localeName` (e.g. "zh_TW.UTF-8", "zh_Hant_HK") with code page
// `codePage`.
bool IsTraditionalMode(TextMode mode, std::string_view localeName, int codePage);

// Simplified -> traditional and traditional -> simplified.
std::string ToTraditional(std::string_view utf8);
std::string ToSimplified(std::string_view utf8);

}  // namespace lumo
