#include "platform/qt/result_dialog_qt.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <future>
#include <memory>

namespace lumo {

namespace {

// The dialog's template in dialog units: its size and the list's place.
constexpr int kDialogWidthDlu = 452, kDialogHeightDlu = 138;
constexpr int kListTopDlu = 10, kListHeightDlu = 116;
constexpr int kCancelPollMs = 50;

class ResultDialog : public QDialog {
 public:
  explicit ResultDialog(const std::vector<ResultDialogRow>& rows) {
    setWindowTitle(QString::fromUtf8("字幕列表"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
    QFont dialogFont(QString::fromUtf8("黑体"));
    dialogFont.setPointSize(11);
    setFont(dialogFont);

    // Dialog units: a quarter of the average character width across, an
    // eighth of the character height down.
    QFontMetrics metrics(dialogFont);
    auto across = [&](int dlu) { return dlu * metrics.averageCharWidth() / 4; };
    auto down = [&](int dlu) { return dlu * metrics.height() / 8; };
    setFixedSize(across(kDialogWidthDlu), down(kDialogHeightDlu));

    list_ = new QTreeWidget(this);
    list_->setObjectName("List1");
    list_->setGeometry(0, down(kListTopDlu), across(kDialogWidthDlu), down(kListHeightDlu));
    QFont listFont(QStringLiteral("Verdana"));
    listFont.setPointSize(10);
    list_->setFont(listFont);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHeaderLabels(
        {QString::fromUtf8("编号"), QString::fromUtf8("歌手"), QString::fromUtf8("歌曲")});
    list_->header()->setStretchLastSection(false);
    for (size_t i = 0; i < rows.size(); ++i) {
      auto* item = new QTreeWidgetItem(list_);
      item->setText(0, QString::number(i + 1));
      item->setText(1, QString::fromUtf8(rows[i].artist.data(),
                                         static_cast<qsizetype>(rows[i].artist.size())));
      item->setText(
          2, QString::fromUtf8(rows[i].title.data(), static_cast<qsizetype>(rows[i].title.size())));
    }
    for (int column = 0; column < 3; ++column) list_->resizeColumnToContents(column);
    list_->viewport()->installEventFilter(this);

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
  }

  // The row picked; -1 when none.
  int chosen() const { return chosen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == list_->viewport()) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        // A click picks the row that has the keyboard focus.
        QModelIndex focused = list_->currentIndex();
        if (focused.isValid()) {
          chosen_ = focused.row();
          done(QDialog::Accepted);
        }
      } else if (event->type() == QEvent::MouseButtonDblClick && !list_->currentIndex().isValid()) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Error"),
                        QStringLiteral("No Items in ListView"), QMessageBox::Ok, this);
        box.exec();
        return true;
      }
    }
    return QDialog::eventFilter(watched, event);
  }

  void keyPressEvent(QKeyEvent* event) override {
    // Escape (and Enter, without buttons) does not close this dialog.
    event->accept();
  }

 private:
  QTreeWidget* list_ = nullptr;
  int chosen_ = -1;
};

// Shows the dialog and runs `loop` (a fresh one when null) until it is
// answered: the row picked, -1 when the user closed it without a pick, or
// kResultDialogAbandoned when the loop ended without an answer (the
// program quitting ends every event loop).
int RunUntilAnswered(ResultDialog& dialog, QEventLoop* loop = nullptr) {
  QEventLoop own;
  if (loop == nullptr) loop = &own;
  bool answered = false;
  QObject::connect(&dialog, &QDialog::finished, loop, [&answered, loop] {
    answered = true;
    loop->quit();
  });
  dialog.show();
  loop->exec();
  return answered ? dialog.chosen() : kResultDialogAbandoned;
}

// A dialog asked for by another thread, shared by that thread and the
// user-interface thread.
struct PendingDialog {
  std::promise<int> answer;
  std::atomic<bool> abandoned{false};
  QPointer<ResultDialog> dialog;  // user-interface thread only
};

int ShowFromAnyThread(const std::vector<ResultDialogRow>& rows, const std::atomic<bool>* cancel) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return -1;
  if (QThread::currentThread() == app->thread()) return RunResultDialog(rows, cancel);

  auto pending = std::make_shared<PendingDialog>();
  std::future<int> answer = pending->answer.get_future();
  QMetaObject::invokeMethod(
      app,
      [pending, rows] {
        int choice = kResultDialogAbandoned;
        if (!pending->abandoned) {
          ResultDialog dialog(rows);
          pending->dialog = &dialog;
          choice = RunUntilAnswered(dialog);
          if (pending->abandoned) choice = -1;
        }
        pending->answer.set_value(choice);
      },
      Qt::QueuedConnection);

  while (answer.wait_for(std::chrono::milliseconds(kCancelPollMs)) != std::future_status::ready) {
    if (cancel && cancel->load()) {
      pending->abandoned = true;
      QMetaObject::invokeMethod(
          app,
          [pending] {
            if (pending->dialog) pending->dialog->done(QDialog::Rejected);
          },
          Qt::QueuedConnection);
      return -1;
    }
  }
  try {
    return answer.get();
  } catch (const std::future_error&) {
    return kResultDialogAbandoned;  // the application went away before it showed the dialog
  }
}

}  // namespace

int RunResultDialog(const std::vector<ResultDialogRow>& rows, const std::atomic<bool>* cancel) {
  ResultDialog dialog(rows);
  QEventLoop loop;
  QTimer poll;
  if (cancel) {
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
      if (cancel->load()) dialog.done(QDialog::Rejected);
    });
    poll.start(kCancelPollMs);
  }
  int choice = RunUntilAnswered(dialog, &loop);
  return cancel && cancel->load() ? -1 : choice;
}

void InstallQtResultDialog() { SetResultDialogHandler(&ShowFromAnyThread); }

}  // namespace lumo
