// Paths from Qt as the bytes on disk: a dropped file's URL and a name the
// open dialog chose (which Qt decoded as UTF-8) come back as the file's own
// bytes, whatever encoding its name is in.
#include "shell/path_bytes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QUrl>
#include <filesystem>

#include "platform/code_page.h"
#include "support/test_support.h"

namespace lumo {
namespace {

std::string Encoded(const std::string& utf8, int codePage) {
  std::string out;
  EXPECT_TRUE(ConvertCodePage(kCodePageUtf8, codePage, utf8, &out));
  return out;
}

TEST(PathBytesTest, DropsAndDialogChoicesKeepTheNamesBytes) {
  test::TempDir dir;
  struct Case {
    const char* what;
    std::string folder, name;
  } cases[] = {
      {.what = "utf8", .folder = "歌曲", .name = "曲目 001.m4a"},
      {.what = "gbk",
       .folder = Encoded("歌曲", kCodePageGbk),
       .name = Encoded("曲目 002.m4a", kCodePageGbk)},
      {.what = "big5", .folder = "歌曲", .name = Encoded("曲目 003.m4a", kCodePageBig5)},
      {.what = "bar in gbk", .folder = "x", .name = "x\x81\x7Cy.m4a"},
  };
  for (const Case& c : cases) {
    std::filesystem::create_directories(dir / c.folder);
    const std::string path = dir / c.folder + "/" + c.name;
    test::WriteFile(path, "song");
    // A file manager's drop: the URL percent-encodes the bytes.
    const QUrl url = QUrl::fromEncoded(
        "file://" + QByteArray::fromStdString(path).toPercentEncoding("/"), QUrl::StrictMode);
    EXPECT_EQ(PathBytesOfUrl(url), path) << c.what;
    EXPECT_EQ(LocalFilesOf({url, QUrl("https://example.org/a.m4a")}),
              std::vector<std::string>{path})
        << c.what;
    // The dialog lists the name as Qt decodes it.
    EXPECT_EQ(PathBytesOf(QFile::decodeName(QByteArray::fromStdString(path))), path) << c.what;
  }
  EXPECT_EQ(PathBytesOf(QStringLiteral("/nowhere/曲目.m4a")), "/nowhere/曲目.m4a");
}

}  // namespace
}  // namespace lumo
