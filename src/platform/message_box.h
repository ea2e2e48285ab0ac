#pragma once
// Message boxes for code below the window shell: a notice with an OK
// button, or a Yes/No question, with no owner window; texts in the ANSI
// code page. The shell installs the window system's box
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

// A confirmation with Yes and No buttons; true for Yes. Without an
// installed handler the question goes to stderr and the answer is No.
// May be called from any thread, as ShowMessageBox.
bool AskYesNo(std::string_view text, std::string_view caption = {});

using YesNoHandler = bool (*)(std::string_view text, std::string_view caption);
// Replaces the Yes/No handler as SetMessageBoxHandler does.
YesNoHandler SetYesNoHandler(YesNoHandler handler);

}  // namespace lumo
