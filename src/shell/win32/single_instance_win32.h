#pragma once
// One player per user session: the first start holds a named mutex; a
// later one hands its files (made absolute) to the running player's
// window with WM_COPYDATA and ends. The files travel as UTF-8, each ended
// by a zero byte.
//
// User-interface thread only.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/wide_text.h"

namespace lumo {

// WM_COPYDATA's dwData for a hand-over ("LUMO").
constexpr ULONG_PTR kHandOverTag = 0x4C554D4F;

class SessionPlayer {
 public:
  // Takes the session's mutex; Running says whether a player held it.
  SessionPlayer();
  bool Running() const { return running_; }

 private:
  OwnedHandle mutex_;
  bool running_ = false;
};

// A later start's side: hands `files` (UTF-8, "/") to the running
// player's window, waiting a little for a player that is still starting.
// True when it took them.
bool HandOffToRunningPlayer(const std::vector<std::string>& files);

// The receiving side: the files of a hand-over message; false when the
// message is not one.
bool FilesOfHandOver(const COPYDATASTRUCT& data, std::vector<std::string>* files);

// The hand-over's bytes for `files`.
std::string HandOverBytes(const std::vector<std::string>& files);

}  // namespace lumo
