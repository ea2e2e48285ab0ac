#pragma once
// Paths from the toolkit as the bytes the file system holds. Qt keeps file
// names as QString, decoded as UTF-8 whatever the locale, so a name in
// another encoding (a GBK or BIG5 name) does not survive QFile::encodeName;
// these give back the bytes.
//
// User-interface thread only (they read folders).
#include <QList>
#include <QString>
#include <QUrl>
#include <string>
#include <vector>

namespace lumo {

// The bytes of a local file URL's path (its percent escapes undone, so a
// name's bytes in any encoding come through as they were); "" for any
// other URL.
std::string PathBytesOfUrl(const QUrl& url);
std::vector<std::string> LocalFilesOf(const QList<QUrl>& urls);

// The bytes of a path a Qt dialog gave: QFile::encodeName's bytes when they
// name an existing file; otherwise each component is looked up in its
// folder among the names whose Qt form it is (what the dialog listed).
std::string PathBytesOf(const QString& path);

}  // namespace lumo
