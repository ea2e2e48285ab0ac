/*
 * Passes notices and questions to handlers held in two atomic pointers, so a handler can be
 * swapped while other threads show boxes. A null pointer selects the stderr fallback.
 */
#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

namespace lumo {

namespace {

std::atomic<MessageBoxHandler> handler{nullptr};
std::atomic<YesNoHandler> yesNoHandler{nullptr};

void PrintToStderr(std::string_view text, std::string_view caption) {
  // Only this fallback fills in an empty caption; an installed handler receives it empty.
  std::string_view title = caption.empty() ? std::string_view("Error") : caption;
  // The views need not end in a zero byte, so their lengths are passed as precisions.
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
               static_cast<int>(text.size()), text.data());
}

bool AnswerNo(std::string_view text, std::string_view caption) {
  PrintToStderr(text, caption);
  return false;
}

}  // namespace

void ShowMessageBox(std::string_view text, std::string_view caption) {
  MessageBoxHandler show = handler.load();
  (show ? show : PrintToStderr)(text, caption);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler newHandler) {
  return handler.exchange(newHandler);
}

bool AskYesNo(std::string_view text, std::string_view caption) {
  YesNoHandler ask = yesNoHandler.load();
  return (ask ? ask : AnswerNo)(text, caption);
}

YesNoHandler SetYesNoHandler(YesNoHandler newHandler) { return yesNoHandler.exchange(newHandler); }

}  // namespace lumo
