/*
 * Gets file-system bytes in two ways: a URL's percent escapes still carry them, while a QString
 * path may have lost them and is then matched against folder listings from the root down.
 */
#include "shell/path_bytes.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <memory>

namespace lumo {

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a dangling symbolic link still counts as existing.
  return ::lstat(path.c_str(), &info) == 0;
}

struct FolderCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

// The entry of `folder` whose name Qt shows as `component`; "" when none.
std::string EntryShownAs(const std::string& folder, const QString& component) {
  std::unique_ptr<DIR, FolderCloser> dir(::opendir(folder.empty() ? "/" : folder.c_str()));
  if (!dir) return {};
  while (const dirent* entry = ::readdir(dir.get())) {
    // When several names decode alike, the first one readdir returns wins.
    if (QFile::decodeName(entry->d_name) == component) return entry->d_name;
  }
  return {};
}

}  // namespace

std::string PathBytesOfUrl(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  // The fully encoded form is plain ASCII, so Latin-1 loses nothing; %C4%E3 then becomes the bytes
  // C4 E3.
  const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
  return QByteArray::fromPercentEncoding(encoded).toStdString();
}

std::vector<std::string> LocalFilesOf(const QList<QUrl>& urls) {
  std::vector<std::string> files;
  for (const QUrl& url : urls) {
    std::string path = PathBytesOfUrl(url);
    if (!path.empty()) files.push_back(std::move(path));
  }
  return files;
}

std::string PathBytesOf(const QString& path) {
  const std::string plain = QFile::encodeName(path).toStdString();
  if (plain.empty() || Exists(plain) || !path.startsWith(u'/')) return plain;
  std::string bytes;
  for (const QString& component : path.split(u'/', Qt::SkipEmptyParts)) {
    std::string next = bytes + "/" + QFile::encodeName(component).toStdString();
    if (!Exists(next)) {
      const std::string name = EntryShownAs(bytes, component);
      // An unmatched component or unreadable folder abandons the walk, so no half-resolved path is
      // returned.
      if (name.empty()) return plain;
      next = bytes + "/" + name;
    }
    bytes = std::move(next);
  }
  return bytes;
}

}  // namespace lumo
