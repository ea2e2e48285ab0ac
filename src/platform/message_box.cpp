#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

namespace lumo {

namespace {

std::atomic<MessageBoxHandler> handler{nullptr};
std::atomic<YesNoHandler> yesNoHandler{nullptr};

void PrintToStderr(std::string_view text, std::string_view caption) {
  std::string_view title = caption.empty() ? std::string_view("Error") : caption;
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
               static_cast<int>(text.size()), text.data());
}

}  // namespace

void ShowMessageBox(std::string_view text, std::string_view caption) {
  MessageBoxHandler show = handler.load();
  (show ? show : PrintToStderr)(text, caption);
}

bool AskYesNo(std::string_view text, std::string_view caption) {
  YesNoHandler ask = yesNoHandler.load();
  if (ask != nullptr) return ask(text, caption);
  PrintToStderr(text, caption.empty() ? std::string_view("Question") : caption);
  return false;
}

YesNoHandler SetYesNoHandler(YesNoHandler newHandler) { return yesNoHandler.exchange(newHandler); }

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler newHandler) {
  return handler.exchange(newHandler);
}

}  // namespace lumo
