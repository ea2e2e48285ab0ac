#pragma once
// The window's two choosers. Both are modal; the frame loop does not run
// a frame inside another one while they are open.
//
// User-interface thread only.
#include <QString>
#include <QStringList>

class QWidget;

namespace lumo {

// The open dialog: title "Insert/Delete", the filters "Audio (*.m4a)",
// "Encoded (...)" and "All Files (*.*)", several existing files. It opens
// in the folder of the last single file chosen in this run (the current
// folder at first). Empty when cancelled.
class OpenFilesDialog {
 public:
  QStringList Choose(QWidget* owner);
  const QString& lastFolder() const { return lastFolder_; }

 private:
  QString lastFolder_;
};

// The folder chooser of the output-folder command: title "Select mp4
// folder"; it starts in the folder chosen last time in this run (the
// current folder at first). Empty when cancelled.
class FolderChooser {
 public:
  QString Choose(QWidget* owner);

 private:
  QString lastFolder_;
};

// The filter texts as the dialog shows them, first selected.
QStringList OpenDialogFilters();

}  // namespace lumo
