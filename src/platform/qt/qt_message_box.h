#pragma once
// The window system's message boxes behind ShowMessageBox and AskYesNo
// (platform/message_box.h): QMessageBox, caption "Lumo" unless the caller
// names another. A call from another thread waits while the box is shown
// on the user-interface thread.
namespace lumo {

// Installs the boxes; call on the user-interface thread after the
// QApplication exists. Until then, and after UninstallQtMessageBoxes,
// texts go to stderr.
void InstallQtMessageBoxes();
void UninstallQtMessageBoxes();

// The caption used when a caller gives none.
inline constexpr const char* kDefaultBoxCaption = "Lumo";

}  // namespace lumo
