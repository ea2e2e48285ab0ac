#include "shell/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace lumo {

namespace {

// Each filter is "label (patterns)": the label is what the dialog shows
// (HideNameFilterDetails hides the last parenthesis), the patterns are
// space-separated as Qt reads them.
constexpr const char* kEncodedExtensions[] = {
    "wav", "ape",  "apl", "cue", "3gp", "ac3", "aac", "mp3",  "mp4",  "mpg", "dat",
    "avi", "ogg",  "flv", "voc", "snd", "mpc", "mov", "aiff", "flac", "vob", "au",
    "amr", "rmvb", "ram", "rm",  "ra",  "asf", "wma", "wmv",  "cda"};

}  // namespace

QStringList OpenDialogFilters() {
  QStringList shown, patterns;
  for (const char* e : kEncodedExtensions) {
    shown << QStringLiteral("*.") + QLatin1String(e);
    patterns << QStringLiteral("*.") + QLatin1String(e);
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
  if (files.size() == 1) lastFolder_ = QFileInfo(files.front()).absolutePath();
  return files;
}

QString FolderChooser::Choose(QWidget* owner) {
  QString start = lastFolder_.isEmpty() ? QDir::currentPath() : lastFolder_;
  QString folder = QFileDialog::getExistingDirectory(owner, QStringLiteral("Select mp4 folder"),
                                                     start, QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return {};
  lastFolder_ = folder;
  return folder;
}

}  // namespace lumo
