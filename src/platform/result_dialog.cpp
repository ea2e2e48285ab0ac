/*
 * Passes a request for the result dialog to the installed handler, and supplies the cell texts and
 * column test for filling its list. The handler is one atomic pointer, so it can be replaced while
 * other threads ask for a dialog.
 */
#include "platform/result_dialog.h"

#include <algorithm>
#include <cstdio>

namespace lumo {

namespace {
std::atomic<ResultDialogHandler> handler{nullptr};
}  // namespace

int ShowResultDialog(const std::string& songName, const std::vector<ResultDialogRow>& rows,
                     const std::atomic<bool>* cancel) {
  // Loaded once, so the null test and the call use the same handler.
  ResultDialogHandler show = handler.load();
  return show ? show(songName, rows, cancel) : -1;
}

std::string ResultCellText(const ResultDialogRow& row, size_t index, int column) {
  switch (column) {
    case 0:
      return std::to_string(index + 1);
    case 1:
      return row.artist;
    case 2:
      return row.title;
    case 3:
      return row.album;
    case 4: {
      // A length of 0 is known and gives 0:00; 245 seconds gives 4:05.
      if (row.durationSeconds < 0) return {};
      char text[16];
      std::snprintf(text, sizeof text, "%d:%02d", row.durationSeconds / 60,
                    row.durationSeconds % 60);
      return text;
    }
    default:
      return row.synced < 0 ? "" : row.synced ? "是" : "否";
  }
}

bool ResultSourceTells(const std::vector<ResultDialogRow>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const ResultDialogRow& row) {
    // Zero counts as told; only negative values mean unknown.
    return !row.album.empty() || row.durationSeconds >= 0 || row.synced >= 0;
  });
}

ResultDialogHandler SetResultDialogHandler(ResultDialogHandler newHandler) {
  return handler.exchange(newHandler);
}

}  // namespace lumo
