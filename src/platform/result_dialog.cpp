/*
 * Passes dialog requests on to the handler held in one atomic pointer, or answers -1 while that
 * pointer is null.
 */
#include "platform/result_dialog.h"

namespace lumo {

namespace {
std::atomic<ResultDialogHandler> handler{nullptr};
}  // namespace

int ShowResultDialog(const std::string& songName, const std::vector<ResultDialogRow>& rows,
                     const std::atomic<bool>* cancel) {
  // Loaded once, so that the null test and the call use the same handler.
  ResultDialogHandler show = handler.load();
  return show ? show(songName, rows, cancel) : -1;
}

ResultDialogHandler SetResultDialogHandler(ResultDialogHandler newHandler) {
  return handler.exchange(newHandler);
}

}  // namespace lumo
