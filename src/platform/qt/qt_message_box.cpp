/*
 * Shows the program's message and yes/no boxes with QMessageBox. A handler converts the code page
 * text to a QString on the calling thread, then OnUiThread builds and runs the box on the
 * application's thread, and the caller goes on only once the box is closed.
 */
#include "platform/qt/qt_message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QThread>
#include <string_view>

#include "platform/code_page.h"
#include "platform/message_box.h"
#include "platform/shown_text.h"

namespace lumo {

namespace {

QString FromAnsi(std::string_view text) {
  // fromUtf16 copies the characters, so utf16 may end with this function.
  std::u16string utf16 = ShownText(std::u16string_view(AnsiToUtf16(text)));
  return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

QString Caption(std::string_view caption) {
  return caption.empty() ? QString::fromLatin1(kDefaultBoxCaption) : FromAnsi(caption);
}

// Runs `show` on the user-interface thread and returns its result; from
// another thread the caller waits for it.
template <typename Show>
auto OnUiThread(Show show) {
  QCoreApplication* app = QCoreApplication::instance();
  // On the application's own thread a blocking queued call would wait for itself forever, so show
  // runs directly; without an application there is no thread to hand it to.
  if (!app || QThread::currentThread() == app->thread()) return show();
  decltype(show()) result{};
  QMetaObject::invokeMethod(
      app, [&] { result = show(); }, Qt::BlockingQueuedConnection);
  return result;
}

void ShowBox(std::string_view text, std::string_view caption) {
  QString body = FromAnsi(text), title = Caption(caption);
  OnUiThread([&] {
    QMessageBox box(QMessageBox::Critical, title, body, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.button(QMessageBox::Ok)
        ->setText(AnsiCodePage() == kCodePageBig5 || TraditionalShown() ? QStringLiteral(u"確定")
                                                                        : QStringLiteral(u"确定"));
    box.exec();
    // OnUiThread stores the result in a variable, so the lambda must return a value even though
    // ShowBox ignores it.
    return 0;
  });
}

bool AskBox(std::string_view text, std::string_view caption) {
  QString body = FromAnsi(text), title = Caption(caption);
  return OnUiThread([&] {
    QMessageBox box(QMessageBox::Question, title, body, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Yes);
    // The buttons speak the question's language.
    box.button(QMessageBox::Yes)->setText(QStringLiteral(u"是"));
    box.button(QMessageBox::No)->setText(QStringLiteral(u"否"));
    // Escape counts as No and gives false.
    return box.exec() == QMessageBox::Yes;
  });
}

}  // namespace

void InstallQtMessageBoxes() {
  SetMessageBoxHandler(ShowBox);
  SetYesNoHandler(AskBox);
}

void UninstallQtMessageBoxes() {
  SetMessageBoxHandler(nullptr);
  SetYesNoHandler(nullptr);
}

}  // namespace lumo
