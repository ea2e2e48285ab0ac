#pragma once
// Message boxes for code below the window shell: a notice with an OK
// button and no owner window. The shell installs the window system's box
// at start-up; until then (and in tools and tests) the text goes to stderr.
#include <string_view>

namespace lumo {

// Shows `text` and returns when the user has closed the box. An empty
// caption means the window system's default caption. May be called from
// any thread; the handler must be safe for that.
void ShowMessageBox(std::string_view text, std::string_view caption = {});

using MessageBoxHandler = void (*)(std::string_view text, std::string_view caption);
// Replaces the handler; nullptr restores the stderr one. Returns the
// previous handler (nullptr when it was the default).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Asks a Yes/No question (`text` and `caption` in UTF-8) and returns true
// for Yes. Until the shell installs the window system's box (and in tools
// and tests) the question goes to stderr and the answer is No. May be
// called from any thread; the handler must be safe for that.
bool AskYesNo(std::string_view text, std::string_view caption = {});

using YesNoHandler = bool (*)(std::string_view text, std::string_view caption);
// Replaces the Yes/No handler; nullptr restores the stderr one. Returns the
// previous handler (nullptr when it was the default).
YesNoHandler SetYesNoHandler(YesNoHandler handler);

}  // namespace lumo
