/*
 * Runs two modal Qt dialogs, each chooser object remembering the folder to start in next time.
 * Cancelling returns an empty result and leaves that memory as it was.
 */
#include "shell/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "shell/wiring/song_files.h"

namespace lumo {

// Each filter is "label (patterns)": the label is what the dialog shows
// (HideNameFilterDetails hides the last parenthesis), the patterns are
// space-separated as Qt reads them.
QStringList OpenDialogFilters() {
  QStringList shown, patterns;
  // The same patterns are joined twice, with commas for the label and blanks for Qt: "mp3" and
  // "ogg" would give "Encoded (*.mp3,*.ogg) (*.mp3 *.ogg)".
  for (const std::string& e : EncodedExtensions()) {
    shown << QStringLiteral("*.") + QString::fromStdString(e);
    patterns << QStringLiteral("*.") + QString::fromStdString(e);
  }
  return {QStringLiteral("Audio (*.m4a) (*.m4a)"),
          QStringLiteral("Encoded (") + shown.join(',') + QStringLiteral(") (") +
              patterns.join(' ') + QStringLiteral(")"),
          QStringLiteral("All Files (*.*) (*)")};
}

QStringList OpenFilesDialog::Choose(QWidget* owner) {
  QFileDialog dialog(owner, QStringLiteral("Insert/Delete"), lastFolder_);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setNameFilters(OpenDialogFilters());
  dialog.setDefaultSuffix(QStringLiteral("m4a"));
  if (dialog.exec() != QDialog::Accepted) return {};
  QStringList files = dialog.selectedFiles();
  // A choice of several files leaves the remembered folder alone.
  if (files.size() == 1) lastFolder_ = QFileInfo(files.front()).absolutePath();
  return files;
}

QString FolderChooser::Choose(QWidget* owner) {
  QString start = lastFolder_.isEmpty() ? QDir::currentPath() : lastFolder_;
  QString folder = QFileDialog::getExistingDirectory(owner, QStringLiteral("Select mp4 folder"),
                                                     start, QFileDialog::ShowDirsOnly);
  // Tested before the assignment, so that a cancelled dialog does not erase the remembered folder.
  if (folder.isEmpty()) return {};
  lastFolder_ = folder;
  return folder;
}

}  // namespace lumo
