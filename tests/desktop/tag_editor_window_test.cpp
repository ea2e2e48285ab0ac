// The tag editor's window under a virtual X server, driven by xdotool as a
// user would: typing, Tab order, the buttons, Escape; what lands in the
// song is read back with mutagen.
#include "platform/qt/tag_editor_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "desktop_support.h"
#include "support/mutagen_tags.h"
#include "support/test_support.h"
#include "tags/tag_editor.h"

namespace lumo {
namespace {

using test::MutagenTags;
using test::TempDir;

// The literals for artist and year are split after \xa9 because a hex escape takes in every hex
// digit that follows it: the A of ART and the d of day would be read as part of the number. The n
// of nam and the g of gen are no hex digits, so those two can stay in one piece.
const std::string kTitle = "\xc2\xa9nam",
                  kArtist =
                      "\xc2\xa9"
                      "ART",
                  kYear =
                      "\xc2\xa9"
                      "day",
                  kGenre = "\xc2\xa9gen";

// Waits for `done` while the window's events are handled.
bool QtWaitFor(const std::function<bool()>& done) {
  // The window lives in this same thread, so it only sees xdotool's keys and clicks while events
  // are processed here; a plain wait would leave it frozen. Each poll handles events for at most
  // about 20 ms, then asks `done`.
  return test::WaitFor([&] {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  });
}

class TagEditorWindowTest : public ::testing::Test {
 protected:
  // One display and one application serve the whole suite. Without a display `app_` stays null,
  // which is what SetUp checks before it skips.
  static void SetUpTestSuite() {
    display_ = new test::VirtualDisplay;
    if (!display_->ok()) return;
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both must
    // outlast this function.
    static int argc = 1;
    static char name[] = "test_desktop";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin while the application is constructed, so this has to be set
    // before.
    qputenv("QT_QPA_PLATFORM", "xcb");
    app_ = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    // The application goes first, so that it closes its connection while the X server still runs.
    delete app_;
    app_ = nullptr;
    delete display_;
    display_ = nullptr;
  }

  void SetUp() override {
    if (app_ == nullptr) GTEST_SKIP() << "no Xvfb";
    if (!test::HaveProgram("xdotool")) GTEST_SKIP() << "no xdotool";
    // The first callback reads `owner_` when it is called, not here, so a test can still set an
    // owner before it opens the editor. The second collects the song indexes reported as written.
    editor_.RegisterClasses(
        [this](TagEditorEvents events) { return CreateTagEditorWindow(owner_, events); },
        [this](int index) { written_.push_back(index); });
  }
  void TearDown() override {
    editor_.Close();
    editor_.RegisterClasses(nullptr, nullptr);
    QApplication::processEvents();
  }

  std::string Copy(const std::string& media, const std::string& name) {
    return test::CopyMedia(dir_, media, name);
  }

  // The open editor window, once it is on the screen and has the focus.
  QWidget* Editor() {
    // Stays null if no such window shows up in time; callers assert on it before using it.
    QWidget* found = nullptr;
    QtWaitFor([&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle().startsWith("MP4 Tag Editor") &&
            w->windowHandle()->isExposed())
          found = w;
      }
      return found != nullptr;
    });
    return found;
  }
  // The seven fields, top to bottom.
  std::vector<QLineEdit*> Fields(QWidget* editor) {
    auto fields = editor->findChildren<QLineEdit*>();
    // Sorted by height on the window, so that an index is a row number whatever order the fields
    // were created in.
    std::sort(fields.begin(), fields.end(),
              [](QLineEdit* a, QLineEdit* b) { return a->y() < b->y(); });
    return {fields.begin(), fields.end()};
  }
  QPushButton* Button(QWidget* editor, const QString& text) {
    for (QPushButton* b : editor->findChildren<QPushButton*>()) {
      if (b->text() == text) return b;
    }
    return nullptr;
  }
  // Runs xdotool with the arguments while the window handles its events.
  void Xdo(const QStringList& args) {
    QProcess xdo;
    xdo.start("xdotool", args);
    // Events must run while xdotool does: they let QProcess notice the exit, and the window answer
    // the input in the meantime.
    ASSERT_TRUE(QtWaitFor([&] { return xdo.state() == QProcess::NotRunning; }));
    ASSERT_EQ(xdo.exitCode(), 0) << xdo.readAllStandardError().toStdString();
  }
  void Focus(QWidget* editor) {
    Xdo({"windowfocus", "--sync", QString::number(editor->winId())});
    // xdotool waits for the server's focus change; this waits until Qt has handled it too, so that
    // keys sent next reach the focused field.
    ASSERT_TRUE(QtWaitFor([&] { return editor->isActiveWindow(); }));
  }
  void Type(const QString& text) { Xdo({"type", "--delay", "30", text}); }
  void Key(const QString& key) { Xdo({"key", key}); }
  void Click(QWidget* widget) {
    // xdotool's --window takes coordinates relative to that window, so the centre is mapped up
    // from the widget. A 60x20 button at (100, 50) has its own centre at (29, 9) and is clicked at
    // (129, 59).
    QPoint centre = widget->mapTo(widget->window(), widget->rect().center());
    Xdo({"mousemove", "--window", QString::number(widget->window()->winId()),
         QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
  }
  // Gives -1 when the focus is on something other than a field, or nowhere.
  int FocusRow(const std::vector<QLineEdit*>& fields) {
    auto it = std::find(fields.begin(), fields.end(), QApplication::focusWidget());
    return it == fields.end() ? -1 : int(it - fields.begin());
  }
  bool FieldShows(QLineEdit* field, const QString& text) {
    return QtWaitFor([&] { return field->text() == text; });
  }

  static test::VirtualDisplay* display_;
  static QApplication* app_;
  // Not owned; null opens the editor without a main window.
  QWidget* owner_ = nullptr;
  // Declared before `editor_`, so the folder with the songs is removed only after the editor is
  // destroyed.
  TempDir dir_;
  TagEditor editor_;
  std::vector<int> written_;
};

test::VirtualDisplay* TagEditorWindowTest::display_ = nullptr;
QApplication* TagEditorWindowTest::app_ = nullptr;

TEST_F(TagEditorWindowTest, TypingAndTheFieldOrderInBothDirections) {
  std::string song = Copy("lc-stereo.m4a", "song.m4a");
  editor_.Open(song, 0);
  QWidget* editor = Editor();
  ASSERT_NE(editor, nullptr);
  Focus(editor);
  auto fields = Fields(editor);
  ASSERT_EQ(fields.size(), 7u);
  EXPECT_EQ(FocusRow(fields), 0) << "the title field has the focus";
  EXPECT_EQ(fields[6]->text(), "Pop");
  EXPECT_FALSE(Button(editor, "档名获取")->isEnabled());

  Type("Hello");
  EXPECT_TRUE(FieldShows(fields[0], "Hello"));
  struct Step {
    const char* key;
    int row;
  } steps[] = {{"Tab", 1},       {"Return", 2},   {"Tab", 3}, {"Tab", 4},
               {"Tab", 5},       {"KP_Enter", 6}, {"Tab", 0}, {"shift+Tab", 6},
               {"shift+Tab", 5}, {"shift+Tab", 4}};
  // Return and keypad Enter move down just as Tab does, and the order wraps from row 6 to 0 and
  // back. The walk ends on row 4, the year, where the typing below lands.
  for (const Step& step : steps) {
    Key(step.key);
    EXPECT_TRUE(QtWaitFor([&] { return FocusRow(fields) == step.row; }))
        << step.key << " should focus row " << step.row << ", focus is on " << FocusRow(fields);
  }
  // The year takes digits only.
  Type("19x9y9");
  EXPECT_TRUE(FieldShows(fields[4], "1999")) << fields[4]->text().toStdString();
  EXPECT_FALSE(Button(editor, "档名获取")->isEnabled());
}

TEST_F(TagEditorWindowTest, UpdateWritesTheTypedFieldsAndCloses) {
  std::string song = Copy("lc-stereo.m4a", "song.m4a");
  editor_.Open(song, 4);
  QWidget* editor = Editor();
  ASSERT_NE(editor, nullptr);
  // Becomes null by itself when the widget is deleted, so the end of the window can be checked
  // without touching a dead pointer.
  QPointer<QWidget> window(editor);
  Focus(editor);
  auto fields = Fields(editor);
  Type("New Title");
  Key("Tab");
  Type("Singer");
  // Three Tabs lead from the artist in row 1 to the year in row 4.
  Key("Tab");
  Key("Tab");
  Key("Tab");
  Type("2024");  // a fifth digit would be refused as too long, not cut
  ASSERT_TRUE(FieldShows(fields[4], "2024"));
  Click(Button(editor, "更新"));
  // An index of -1 means no song is being edited; the file is read only after that.
  ASSERT_TRUE(QtWaitFor([this] { return editor_.editingIndex() == -1; }));
  auto tags = MutagenTags(song);
  EXPECT_EQ(tags[kTitle], "New Title");
  EXPECT_EQ(tags[kArtist], "Singer");
  EXPECT_EQ(tags[kYear], "2024");
  EXPECT_EQ(tags.count(kGenre), 0u) << "the Pop shown was not edited";
  EXPECT_EQ(written_, std::vector<int>{4});
  EXPECT_TRUE(QtWaitFor([&] { return window.isNull(); })) << "the window is gone";
}

TEST_F(TagEditorWindowTest, SwitchingSongsWritesOnlyAnEditedSong) {
  std::string first = Copy("tagged-ap.m4a", "first.m4a");
  std::string second = Copy("tagged-ff.m4a", "second.m4a");
  std::string firstBytes = test::ReadFile(first);
  editor_.Open(first, 0);
  QWidget* editor = Editor();
  ASSERT_NE(editor, nullptr);
  auto fields = Fields(editor);
  // The title names the song being edited.
  EXPECT_EQ(editor->windowTitle().toStdString(), "MP4 Tag Editor - first.m4a");
  // The same window goes on with the other song, so `editor` and `fields` stay valid across the
  // switch.
  editor_.Switch(second, 1);  // a click on another row: the first is unchanged
  EXPECT_EQ(editor->windowTitle().toStdString(), "MP4 Tag Editor - second.m4a");
  EXPECT_EQ(test::ReadFile(first), firstBytes);
  EXPECT_EQ(fields[0]->text(), "中文标题");
  Focus(editor);
  Key("Tab");
  // Selects the old artist, so that the typing replaces it instead of adding to it.
  Key("ctrl+a");
  Type("Another");
  ASSERT_TRUE(FieldShows(fields[1], "Another"));
  // Leaving the edited song is what saves it: no button is clicked here.
  editor_.Switch(first, 0);
  EXPECT_EQ(fields[0]->text(), "AP Title");
  auto tags = MutagenTags(second);
  EXPECT_EQ(tags[kArtist], "Another");
  EXPECT_EQ(tags[kTitle], "中文标题");
  EXPECT_EQ(written_, std::vector<int>{1});
  EXPECT_EQ(test::ReadFile(first), firstBytes);
}

TEST_F(TagEditorWindowTest, EscapeAndCancelWriteNothing) {
  std::string song = Copy("tagged-ap.m4a", "song.m4a");
  std::string bytes = test::ReadFile(song);
  for (const char* how : {"Escape", "cancel"}) {
    editor_.Open(song, 2);
    QWidget* editor = Editor();
    ASSERT_NE(editor, nullptr) << how;
    QPointer<QWidget> window(editor);
    Focus(editor);
    Key("Tab");
    Key("ctrl+a");
    Type("changed");
    // The fields are looked up anew, since each round opens a new window.
    ASSERT_TRUE(FieldShows(Fields(editor)[1], "changed")) << how;
    if (std::string(how) == "Escape") {
      Key("Escape");
    } else {
      Click(Button(editor, "取消"));
    }
    EXPECT_TRUE(QtWaitFor([this] { return editor_.editingIndex() == -1; })) << how;
    EXPECT_EQ(test::ReadFile(song), bytes) << how;
    EXPECT_TRUE(QtWaitFor([&] { return window.isNull(); })) << how;
  }
  EXPECT_TRUE(written_.empty());
}

TEST_F(TagEditorWindowTest, OpensUnderTheMainWindowAndOnTop) {
  QWidget main;
  main.setGeometry(120, 90, 300, 220);
  main.show();
  ASSERT_TRUE(QtWaitFor([&] { return main.windowHandle()->isExposed(); }));
  owner_ = &main;
  std::string song = Copy("lc-stereo.m4a", "song.m4a");
  editor_.Open(song, 0);
  QWidget* editor = Editor();
  ASSERT_NE(editor, nullptr);
  // 220 is the main window's height, so the editor's top left corner meets the main window's
  // bottom left one.
  EXPECT_EQ(editor->pos(), main.mapToGlobal(QPoint(0, 0)) + QPoint(0, 220));
  EXPECT_EQ(editor->size(), QSize(408, 220));
  EXPECT_TRUE(editor->windowFlags() & Qt::WindowStaysOnTopHint);
  editor_.Open(song, 3);  // a second open is ignored
  EXPECT_EQ(editor_.editingIndex(), 0);
  // `main` is a local and is gone before TearDown runs, so the editor is closed and the pointer
  // cleared while it still exists.
  editor_.Close();
  owner_ = nullptr;
}

}  // namespace
}  // namespace lumo
