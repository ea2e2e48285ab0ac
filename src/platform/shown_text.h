#pragma once
// What the program shows of its own texts and the user's: the listener's
// script. Traditional mode shows every Chinese text in traditional
// characters; the texts themselves stay as they are. The window shell sets
// the mode and the converter at start-up (and when the mode is changed);
// the drawing code, the lyric window and the toolkit's dialogs ask here.
//
// Threads: the flag is atomic; the converter is set on the user-interface
// thread before another thread shows text, and then only changed there.
#include <string>
#include <string_view>

namespace lumo {

// True while texts are shown in traditional characters.
bool TraditionalShown();
void SetTraditionalShown(bool on);

// Turns a UTF-8 text into its traditional form.
using TraditionalConverter = std::string (*)(std::string_view utf8);
void SetTraditionalConverter(TraditionalConverter converter);

// `text` (UTF-8) as it is shown: its traditional form in traditional mode
// (when a converter is set), otherwise itself.
std::string ShownText(std::string_view text);
std::u16string ShownText(std::u16string_view text);

}  // namespace lumo
