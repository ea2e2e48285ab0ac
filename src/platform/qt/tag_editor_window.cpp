/*
 * Builds the tag editor window and the view through which the logic reads and fills it. User
 * actions run from a field or button through the window's Report to the callbacks in
 * TagEditorEvents; texts and messages come back through QtTagEditorView. The window never closes
 * itself on a report: the view's destructor silences it, hides it and leaves its deletion to the
 * event loop.
 */
#include "platform/qt/tag_editor_window.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QWidget>
#include <array>

#include "platform/qt/shown_qstring.h"

namespace lumo {
namespace {

// The dialog base units of the layout (the system font's average character
// width and height).
constexpr int kBaseX = 8;
constexpr int kBaseY = 16;

constexpr const auto& kRows = kTagEditorRowLayout;
constexpr const auto& kButtons = kTagEditorButtons;

QFont VerdanaPixels(int pixels) {
  QFont font(QStringLiteral("Verdana"));
  font.setPixelSize(pixels);
  font.setWeight(QFont::Normal);
  return font;
}

// Declared early because a field calls its window and the window creates the fields.
class TagEditorWindow;

// A field: Tab, Shift+Tab and Enter move between the fields, Escape closes.
class TagField : public QLineEdit {
 public:
  TagField(TagEditorWindow* window, int row);

 protected:
  bool event(QEvent* event) override;

 private:
  TagEditorWindow* window_;
  int row_;
};

class TagEditorWindow : public QWidget {
 public:
  TagEditorWindow(QWidget* owner, TagEditorEvents events)
      : QWidget(owner, Qt::Window), events_(std::move(events)) {
    // CustomizeWindowHint drops the default title bar buttons, so the window has a title but no
    // close button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("MP4 Tag Editor"));
    // Closing only hides the window; the object stays valid until the view or the owner deletes
    // it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    const int rowHeight = kBaseY + 4;
    for (int row = 0; row < kTagEditorRows; ++row) {
      // Rows are 22 pixels apart: row 0 starts at 2, row 1 at 24. A label spans x 8 to 72, where
      // its field begins.
      int y = row * (kBaseY + 6) + 2;
      auto* label = new QLabel(ShownQString(QString::fromUtf16(kRows[row].label)), this);
      label->setTextFormat(Qt::PlainText);
      label->setFont(VerdanaPixels(16));
      label->setGeometry(kBaseX, y, 8 * kBaseX, rowHeight);
      auto* field = new TagField(this, row);
      field->setFont(VerdanaPixels(12));
      field->setGeometry(9 * kBaseX, y, kRows[row].width * kBaseX, rowHeight);
      if (row == kTagEditorYearRow) {
        // The pattern also matches an empty text, so the year can be cleared.
        field->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
      }
      fields_[row] = field;
    }
    int x = 21 * kBaseX;
    for (size_t i = 0; i < kButtons.size(); ++i) {
      auto* button = new QPushButton(QString::fromUtf16(kButtons[i].text), this);
      button->setFont(VerdanaPixels(12));
      button->setGeometry(x, 7 * kBaseY + 54, kButtons[i].width * kBaseX, rowHeight);
      // Clicking a button leaves the keyboard focus in the field being edited.
      button->setFocusPolicy(Qt::NoFocus);
      // The extra unit leaves 8 pixels between buttons.
      x += (kButtons[i].width + 1) * kBaseX;
      buttons_[i] = button;
    }
    buttons_[0]->setEnabled(false);
    connect(buttons_[1], &QPushButton::clicked, this, [this] { Report(events_.update); });
    connect(buttons_[2], &QPushButton::clicked, this, [this] { Report(events_.cancel); });

    setFixedSize(51 * kBaseX, 10 * kBaseY + 60);
    // The offset counts from the top left corner of the owner's client area.
    if (owner != nullptr) move(owner->mapToGlobal(QPoint(0, 0)) + QPoint(0, 220));
  }

  QLineEdit* Field(int row) const { return fields_[row]; }

  void FocusRow(int row) {
    // Adding the row count first keeps the index from going negative: with seven rows, -1 becomes
    // 6 and 7 becomes 0.
    QLineEdit* field = fields_[(row + kTagEditorRows) % kTagEditorRows];
    field->setFocus(Qt::OtherFocusReason);
  }
  void Cancel() { Report(events_.cancel); }
  // The logic let go of the window: no more reports.
  void Detach() { detached_ = true; }

 protected:
  // Escape acts on its release here, but on its press inside a field.
  void keyReleaseEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      Cancel();
      return;
    }
    QWidget::keyReleaseEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    if (!detached_) Cancel();
    event->accept();
  }

 private:
  // The callback may destroy the view. That only detaches this window and schedules its deletion,
  // so the window is still alive when the callback returns.
  void Report(const std::function<void()>& report) {
    if (!detached_ && report) report();
  }

  TagEditorEvents events_;
  std::array<QLineEdit*, kTagEditorRows> fields_{};
  // Same order as kButtons: 0 stays disabled, 1 reports an update, 2 a cancel.
  std::array<QPushButton*, kButtons.size()> buttons_{};
  bool detached_ = false;
};

TagField::TagField(TagEditorWindow* window, int row)
    : QLineEdit(window), window_(window), row_(row) {
  setFrame(true);
}

// Keys are caught in event() because QWidget uses Tab to change focus before keyPressEvent would
// see it. Returning true ends the handling of the key.
bool TagField::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Tab:
        // Shift+Tab may arrive as Tab with Shift or as Backtab; both lead to the previous row.
        window_->FocusRow(key->modifiers() & Qt::ShiftModifier ? row_ - 1 : row_ + 1);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        window_->FocusRow(row_ + 1);
        return true;
      case Qt::Key_Backtab:
        window_->FocusRow(row_ - 1);
        return true;
      case Qt::Key_Escape:
        window_->Cancel();
        return true;
      default:
        break;
    }
  }
  return QLineEdit::event(event);
}

// The view the logic owns; dropping it takes the window down once control
// is back in the event loop, so it may happen inside a report.
class QtTagEditorView : public TagEditorView {
 public:
  explicit QtTagEditorView(TagEditorWindow* window) : window_(window) {}
  ~QtTagEditorView() override {
    // The QPointer turns null when the main window has already deleted the editor as its child, so
    // each method tests it first.
    if (window_ == nullptr) return;
    window_->Detach();
    window_->hide();
    window_->deleteLater();
  }
  void SetFieldText(int row, const std::u16string& text) override {
    if (window_ == nullptr) return;
    QLineEdit* field = window_->Field(row);
    field->setText(QString::fromStdU16String(text));
    // Text set by the logic must not count as an edit; FieldEdited reads this flag.
    field->setModified(false);
    // Shows the start of a text that is longer than the field.
    field->setCursorPosition(0);
  }
  void SetSongName(const std::u16string& name) override {
    if (window_ != nullptr)
      window_->setWindowTitle(QStringLiteral("MP4 Tag Editor - ") +
                              QString::fromStdU16String(name));
  }
  bool FieldEdited(int row) const override {
    return window_ != nullptr && window_->Field(row)->isModified();
  }
  std::u16string FieldText(int row) const override {
    // An empty result can also mean that the window is gone.
    return window_ == nullptr ? std::u16string() : window_->Field(row)->text().toStdU16String();
  }
  void ShowMessage(const std::u16string& text) override {
    if (window_ == nullptr) return;
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Lumo"),
                        ShownQString(QString::fromStdU16String(text)), QMessageBox::Ok, window_);
    // The box deletes itself when closed, since nothing here keeps a pointer to it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("tagEditorMessage"));
    box->open();  // window-modal, returns at once; the edits stay in the fields
  }

 private:
  QPointer<TagEditorWindow> window_;
};

}  // namespace

std::unique_ptr<TagEditorView> CreateTagEditorWindow(QWidget* mainWindow, TagEditorEvents events) {
  auto* window = new TagEditorWindow(mainWindow, std::move(events));
  window->show();
  window->raise();
  window->activateWindow();
  window->FocusRow(0);
  // The caller must keep the view: destroying it takes the window down.
  return std::make_unique<QtTagEditorView>(window);
}

}  // namespace lumo
